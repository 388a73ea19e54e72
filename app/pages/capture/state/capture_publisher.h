#pragma once
// What the parts of the capture screen's state change of what the screen shows. The screen's
// state (DesktopCapturePageState) owns the observable values and is the only implementation;
// its parts are its members and reach the values only through this. UI thread only.
#include <optional>
#include <qcoro/qcorotask.h>

#include "models/detected_face.h"
#include "models/student.h"
#include "pages/capture/state/capture_values.h"

namespace quorvel {

class CapturePublisher {
public:
    virtual const UiState& ui() const = 0;
    virtual void setUi(const UiState& state) = 0;
    // The status line, unless the screen has been torn down.
    virtual void setStatus(const QString& text) = 0;
    virtual void setFace(std::optional<DetectedFace> face) = 0;
    virtual void setSubject(StudentPtr student) = 0;
    // A finished ID photo has just been written to `path`.
    virtual void announceSaved(const QString& path) = 0;
    // The side panel's figures, gathered anew from the parts.
    virtual void pushStats() = 0;
    // The photo folder is listed again (thumbnails, count), off the UI thread.
    virtual QCoro::Task<> refreshTotal() = 0;
    virtual bool disposed() const = 0;

protected:
    ~CapturePublisher() = default;
};

}  // namespace quorvel
