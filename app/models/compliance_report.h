#pragma once
// How a photo measured against the registration rules: named checks, each with its measured
// value, its limit and a verdict. A finished ID photo's report is kept beside it
// (storage/compliance_report_file.h) and read back by the screens that show photos.
//
// The JSON form: {"ok": bool, "checks": {"eyesOpen": {"ok": bool, "value": number,
// "limit": number}, …}}, checks in the order they were made.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvel {

struct ComplianceCheck {
    QString name;  // "face", "eyesOpen", "mouthClosed", "headPose", "gaze", "sharpness", …
    bool ok = false;
    double value = 0;
    double limit = 0;
};

struct ComplianceReport {
    QList<ComplianceCheck> checks;

    // Every check passed (a report without checks passes).
    bool ok() const;
    // The failed checks in Chinese, in the order they were made ("眼睛未睁开", …).
    QStringList failedLabels() const;

    QByteArray toJson() const;
    // The "checks" object of that form: {"eyesOpen": {"ok", "value", "limit"}, …}.
    QJsonObject checksJson() const;
    // The check of that name, or null.
    const ComplianceCheck* find(const QString& name) const;
    // Nothing when the bytes are not a report.
    static std::optional<ComplianceReport> fromJson(const QByteArray& json);
};

// What a failed check tells the operator ("eyesOpen" → "眼睛未睁开"); an unknown name as it is.
QString complianceFailureLabel(const QString& checkName);

}  // namespace quorvel
