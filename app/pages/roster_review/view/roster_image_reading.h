#pragma once
// A roster page picked from the camera or the photo library and read by the recognizer, with
// the busy dialog over the screen while it reads. Shared by the roster screen (first pages) and
// the review screen (further pages).
#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

#include "pages/roster_review/view/roster_sources.h"

class QWidget;

namespace quorvel {

struct RosterImageReading {
    QString path;
    OcrRosterResult result;
};

// Nothing when the operator cancelled the pick or `screen` went away meanwhile. A failure of
// the picker or the recognizer is thrown, with the busy dialog already closed.
QCoro::Task<std::optional<RosterImageReading>> readRosterImage(RosterSources sources, ImageSource source,
                                                               QWidget* screen);

}  // namespace quorvel
