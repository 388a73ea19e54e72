/*
 * Runs one page from pick to recognised result as a coroutine, checking after each wait whether
 * the screen still exists, since it can be destroyed while the coroutine is suspended.
 */
#include "pages/roster_review/view/roster_image_reading.h"

#include <QPointer>
#include <QWidget>

#include "widgets/ocr_progress.h"

namespace quorvel {

QCoro::Task<std::optional<RosterImageReading>> readRosterImage(RosterSources sources, ImageSource source,
                                                               QWidget* screen) {
    const QPointer<QWidget> alive(screen);
    QCoro::Task<std::optional<QString>> picking = sources.pick(source, screen);
    const std::optional<QString> path = co_await picking;
    // Checked before the dialog is made, which needs a living screen.
    if (!path || !alive)
        co_return std::nullopt;
    const QPointer<OcrProgress> busy = new OcrProgress(screen);
    busy->start();
    std::optional<RosterImageReading> reading;
    try {
        QCoro::Task<OcrRosterResult> recognizing = sources.recognize(*path);
        OcrRosterResult result = co_await recognizing;
        reading = RosterImageReading{*path, std::move(result)};
    } catch (...) {
        // The dialog may have gone meanwhile; the exception reaches the caller either way.
        if (busy)
            busy->finish();
        throw;
    }
    if (!alive)
        co_return std::nullopt;
    busy->finish();
    co_return reading;
}

}  // namespace quorvel
