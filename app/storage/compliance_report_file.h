#pragma once
// A saved photo's compliance report, kept beside its cut-out (storage/cutout_files.h):
// 证件照_x.jpg → .quorvel/证件照_x.json, written whole through a temporary file.
// Safe on any thread; file-system work.
#include <QString>
#include <optional>

#include "models/compliance_report.h"

namespace quorvel {

QString complianceReportPathFor(const QString& photoPath);

// Writes the report, or with none removes an older photo's report of that name. Throws
// std::runtime_error with the file system's text.
void keepComplianceReport(const QString& photoPath, const std::optional<ComplianceReport>& report);

// Nothing when the photo has no report or its file is not one.
std::optional<ComplianceReport> readComplianceReport(const QString& photoPath);

}  // namespace quorvel
