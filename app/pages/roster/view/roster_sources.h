#pragma once
// Where the roster screens get roster images and their names from: the image picker and the
// roster recognizer. The station's are the real ones; tests put fakes at these edges.
#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>
#include <optional>

#include "services/roster_ocr_service.h"
#include "widgets/image_picker.h"

class QWidget;

namespace quorvel {

struct RosterSources {
    std::function<QCoro::Task<std::optional<QString>>(ImageSource, QWidget*)> pick;
    std::function<QCoro::Task<OcrRosterResult>(QString)> recognize;

    // The image picker over the given camera session, and RosterOcrService.
    static RosterSources station(CameraSession* camera) {
        const ImagePicker picker(camera);
        return {
            [picker](ImageSource source, QWidget* parent) { return picker.pick(source, parent); },
            [](QString path) { return RosterOcrService::instance().recognize(std::move(path)); }};
    }
};

}  // namespace quorvel
