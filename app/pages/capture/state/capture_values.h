#pragma once
// Immutable values the capture screen shows: what the capture process is doing (UiState) and
// the figures of the side panel (Stats). A change is a new copy.
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvel {

// The fields a UiState::copyWith replaces; absent ones keep their value.
struct UiStateChange {
    std::optional<bool> starting = {};
    std::optional<bool> processing = {};
    std::optional<bool> waitLeave = {};
    std::optional<QStringList> reasons = {};
    std::optional<QString> status = {};
    std::optional<QString> saveError = {};
    std::optional<QString> notice = {};
};

struct UiState {
    bool starting = true;
    bool processing = false;
    bool waitLeave = false;
    QStringList reasons;
    QString status;
    std::optional<QString> savedName;
    // Why the last photo could not be saved and where it was kept; it stays until a photo is
    // saved again.
    QString saveError;
    // What the operator has to know about roster mode ("已选择 003 王伟，本张完成后开始",
    // "名单全部拍摄完成"); it stays until the next capture or choice.
    QString notice;

    static UiState initial() { return {}; }
    static UiState idle() {
        UiState s;
        s.starting = false;
        return s;
    }

    // savedName always carries over.
    UiState copyWith(const UiStateChange& change) const {
        UiState s = *this;
        s.starting = change.starting.value_or(starting);
        s.processing = change.processing.value_or(processing);
        s.waitLeave = change.waitLeave.value_or(waitLeave);
        s.reasons = change.reasons.value_or(reasons);
        s.status = change.status.value_or(status);
        s.saveError = change.saveError.value_or(saveError);
        s.notice = change.notice.value_or(notice);
        return s;
    }

    bool operator==(const UiState&) const = default;
};

struct Stats {
    int frameWidth = 0;
    int frameHeight = 0;
    int previewWidth = 0;
    int previewHeight = 0;
    double fps = 0;
    double reviewMs = 0;
    int shotCount = 0;
    int folderCount = 0;

    bool operator==(const Stats&) const = default;
};

}  // namespace quorvel

Q_DECLARE_METATYPE(quorvel::UiState)
Q_DECLARE_METATYPE(quorvel::Stats)
