#include "widgets/image_picker.h"

#include <QStandardPaths>

#include "core/off_thread.h"
#include "imaging/picked_image.h"
#include "widgets/camera_shot_dialog.h"
#include "widgets/file_choice.h"

namespace quorvel {

namespace {

QCoro::Task<std::optional<QString>> pickFile(QWidget* parent) {
    QCoro::Task<std::optional<QString>> choosing = chooseExistingFile(
        parent, QStringLiteral("选择名单图片"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp *.webp *.tif *.tiff)"));
    const std::optional<QString> chosen = co_await choosing;
    if (!chosen)
        co_return std::nullopt;
    // The lambda holds its own copy of the path, so it does not depend on this coroutine's locals.
    QCoro::Task<QString> saved = runOffThread([file = *chosen] { return savePickedImageFile(file); });
    co_return co_await saved;
}

}  // namespace

QCoro::Task<std::optional<QString>> ImagePicker::pick(ImageSource source, QWidget* parent) const {
    if (source == ImageSource::PhotoLibrary) {
        QCoro::Task<std::optional<QString>> picked = pickFile(parent);
        co_return co_await picked;
    }
    auto* dialog = new CameraShotDialog(m_camera, parent);
    QCoro::Task<std::optional<cv::Mat>> shooting = dialog->shoot();
    const std::optional<cv::Mat> shot = co_await shooting;
    if (!shot)
        co_return std::nullopt;
    // Copying a cv::Mat copies only its header; the lambda's frame shares its pixels with shot, so
    // neither may be written to during the save.
    QCoro::Task<QString> saved = runOffThread([frame = *shot] { return savePickedImage(frame); });
    co_return co_await saved;
}

}  // namespace quorvel
