#include "widgets/compliance_mark.h"

#include <QPainter>
#include <algorithm>

#include "storage/compliance_report_file.h"

namespace quorvel {

QStringList complianceFailuresOf(const QString& photoPath) {
    const std::optional<ComplianceReport> report = readComplianceReport(photoPath);
    return report ? report->failedLabels() : QStringList();
}

QString complianceFailureText(const QStringList& failures) {
    if (failures.isEmpty())
        return {};
    return QStringLiteral("未通过：") + failures.join(QStringLiteral("、"));
}

void paintComplianceMark(QPainter& painter, const QRectF& photo) {
    const qreal side = std::clamp(std::min(photo.width(), photo.height()) * 0.18, 14.0, 40.0);
    const QRectF disc(photo.left() + side * 0.3, photo.top() + side * 0.3, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, std::max(1.5, side / 12)));
    painter.setBrush(kComplianceAmber);
    painter.drawEllipse(disc);
    QFont font = painter.font();
    font.setPixelSize(int(side * 0.7));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(disc, Qt::AlignCenter, QStringLiteral("!"));
    painter.restore();
}

}  // namespace quorvel
