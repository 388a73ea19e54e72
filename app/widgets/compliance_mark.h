#pragma once
// The amber mark of a saved photo that failed a compliance check: the checks it failed in
// Chinese, read from the report kept beside it (storage/compliance_report_file.h), and the
// badge painted on its tile. A photo without a report (saved before the checks, or its
// report lost) carries no mark. UI thread; reading a report is one small file.
#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace quorvel {

inline const QColor kComplianceAmber(0xF5, 0x9E, 0x0B);

// The failed checks of the photo at `photoPath` ("眼睛未睁开", …); empty when it passed or has no
// report.
QStringList complianceFailuresOf(const QString& photoPath);

// "未通过：眼睛未睁开、嘴巴未闭合" for the failed checks; empty for none.
QString complianceFailureText(const QStringList& failures);

// The badge, an amber disc with "!", in the top-left corner of `photo`, sized to it.
void paintComplianceMark(QPainter& painter, const QRectF& photo);

}  // namespace quorvel
