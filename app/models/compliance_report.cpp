/*
 * Turns a list of check results into one verdict, Chinese failure texts and JSON, and reads that
 * JSON back. The verdict is worked out from the checks on each call: toJson writes it out, while
 * fromJson ignores it and restores only the checks. Check names link the results to the table of
 * failure texts and also serve as JSON keys, so they have to be unique within a report.
 */
#include "models/compliance_report.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace quorvel {

namespace {

struct Label {
    const char* name;
    const char* failure;
};

constexpr Label kLabels[] = {
    {"face", "未找到唯一的人脸"},       {"eyesOpen", "眼睛未睁开"},
    {"mouthClosed", "嘴巴未闭合"},      {"headPose", "头部不端正"},
    {"gaze", "未正视镜头"},             {"sharpness", "照片不清晰"},
    {"exposure", "面部曝光不当"},       {"lighting", "面部光线不均匀"},
    {"background", "背景不干净"},       {"framing", "头部位置或大小不合规"},
};

}  // namespace

QString complianceFailureLabel(const QString& checkName) {
    for (const Label& label : kLabels)
        if (checkName == QLatin1String(label.name)) return QString::fromUtf8(label.failure);
    return checkName;
}

bool ComplianceReport::ok() const {
    return std::all_of(checks.begin(), checks.end(), [](const ComplianceCheck& c) { return c.ok; });
}

QStringList ComplianceReport::failedLabels() const {
    QStringList labels;
    for (const ComplianceCheck& check : checks)
        if (!check.ok) labels << complianceFailureLabel(check.name);
    return labels;
}

// The pointer leads into checks, so it holds only until that list is changed or destroyed.
const ComplianceCheck* ComplianceReport::find(const QString& name) const {
    for (const ComplianceCheck& check : checks)
        if (check.name == name) return &check;
    return nullptr;
}

QJsonObject ComplianceReport::checksJson() const {
    QJsonObject checkObjects;
    // A repeated name replaces the earlier entry here.
    for (const ComplianceCheck& check : checks)
        checkObjects.insert(check.name, QJsonObject{{QStringLiteral("ok"), check.ok},
                                                    {QStringLiteral("value"), check.value},
                                                    {QStringLiteral("limit"), check.limit}});
    return checkObjects;
}

QByteArray ComplianceReport::toJson() const {
    // QJsonObject sorts its keys; the checks keep their order through the "order" list.
    QStringList order;
    for (const ComplianceCheck& check : checks) order << check.name;
    const QJsonObject root{{QStringLiteral("ok"), ok()},
                           {QStringLiteral("checks"), checksJson()},
                           {QStringLiteral("order"), QJsonValue::fromVariant(order)}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<ComplianceReport> ComplianceReport::fromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonValue checksValue = root.value(QStringLiteral("checks"));
    // An empty "checks" object is accepted and gives a report without checks, which ok() passes.
    if (!checksValue.isObject()) return std::nullopt;
    const QJsonObject checkObjects = checksValue.toObject();
    // A missing list reads as empty, and names it leaves out follow in key order: "order" ["gaze"]
    // with checks "face" and "gaze" gives gaze, then face.
    QStringList order = root.value(QStringLiteral("order")).toVariant().toStringList();
    for (const QString& name : checkObjects.keys())
        if (!order.contains(name)) order << name;
    ComplianceReport report;
    for (const QString& name : order) {
        // A listed name without a matching object has no result to restore and is dropped.
        const QJsonValue value = checkObjects.value(name);
        if (!value.isObject()) continue;
        const QJsonObject check = value.toObject();
        // Absent or mistyped members fall back to false and 0, so a check with no readable "ok"
        // counts as failed.
        report.checks.append({name, check.value(QStringLiteral("ok")).toBool(),
                              check.value(QStringLiteral("value")).toDouble(),
                              check.value(QStringLiteral("limit")).toDouble()});
    }
    return report;
}

}  // namespace quorvel
