#pragma once
// Where the roster screens get roster images and their names from: the image picker and the
// roster recognizer, and the class-list file chosen for a spreadsheet import. The station's
// are the real ones; tests put fakes at these edges.
#include <qcoro/qcorotask.h>
#include <QStandardPaths>
#include <QString>
#include <functional>
#include <optional>

#include "roster/ocr/roster_ocr_service.h"
#include "widgets/file_choice.h"
#include "widgets/image_picker.h"

class QWidget;

namespace quorvel {

struct RosterSources {
    std::function<QCoro::Task<std::optional<QString>>(ImageSource, QWidget*)> pick;
    std::function<QCoro::Task<OcrRosterResult>(QString)> recognize;
    // An .xlsx or .csv file's path, or nothing when the operator cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QWidget*)> pickSpreadsheet;

    // The image picker over the given camera session (which outlives the sources), the
    // station's roster recognizer, and a file dialog for class lists.
    static RosterSources station(CameraSession* camera,
                                 std::function<QCoro::Task<OcrRosterResult>(QString)> recognize) {
        const ImagePicker picker(camera);
        return {
            [picker](ImageSource source, QWidget* parent) { return picker.pick(source, parent); },
            std::move(recognize),
            [](QWidget* parent) {
                return chooseExistingFile(
                    parent, QStringLiteral("选择名单表格"),
                    QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                    QStringLiteral("表格 (*.xlsx *.csv)"));
            }};
    }
};

}  // namespace quorvel
