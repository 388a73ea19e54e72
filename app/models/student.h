#pragma once
// One roster entry. Records are owned by RosterService and shared by pointer: screens that
// hold a student see later changes (a new photoLabel) through the same record.
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

struct Student {
    qint64 seq = 0;
    QString name;
    QString classCode;                  // two digits 1–9, grade then class; "" for legacy records
    std::optional<QString> photoLabel;  // full path of the saved photo once photographed
    // 学号 from an imported class list; absent when unknown. Initialised so that the records
    // written as {seq, name, classCode, photoLabel} stay complete.
    std::optional<QString> studentId = std::nullopt;

    QString key() const;           // "71|12"
    QString seqPadded() const;     // 7 → "007", 1234 → "1234"
    QString fileBaseName() const;  // "007_张三"
    bool photographed() const { return photoLabel.has_value(); }

    // The compact JSON object {"seq":…,"classCode":…,"name":…,"photoLabel":…}, members in
    // this order (QJsonObject would sort them), then "studentId" only when it is known.
    QByteArray toJson() const;
    // A record written before class codes existed has its code made from its "grade" and
    // "className" texts by legacyCode. Throws std::runtime_error when a member has the wrong
    // JSON type.
    using LegacyClassCode = std::function<QString(const QString& grade, const QString& className)>;
    static Student fromJson(const QJsonObject& object, const LegacyClassCode& legacyCode);
};

using StudentPtr = std::shared_ptr<Student>;


}  // namespace quorvel
