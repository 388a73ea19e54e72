#include "storage/compliance_report_file.h"

#include <QFile>

#include "storage/cutout_files.h"

namespace quorvel {

namespace {
// A report is a few hundred bytes; anything far larger is not one of ours.
constexpr qint64 kMaxReportBytes = 64 * 1024;
}  // namespace

QString complianceReportPathFor(const QString& photoPath) {
    return sideFilePathFor(photoPath, QStringLiteral(".json"));
}

void keepComplianceReport(const QString& photoPath, const std::optional<ComplianceReport>& report) {
    keepSideFile(complianceReportPathFor(photoPath), report ? report->toJson() : QByteArray());
}

std::optional<ComplianceReport> readComplianceReport(const QString& photoPath) {
    QFile file(complianceReportPathFor(photoPath));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxReportBytes) return std::nullopt;
    return ComplianceReport::fromJson(file.read(kMaxReportBytes));
}

}  // namespace quorvel
