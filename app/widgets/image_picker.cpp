#include "widgets/image_picker.h"

#include <qcoro/qcorosignal.h>
#include <QFileDialog>
#include <QStandardPaths>

#include "platform/off_thread.h"
#include "platform/picked_image.h"
#include "widgets/camera_shot_dialog.h"

namespace quorvel {

namespace {

QCoro::Task<std::optional<QString>> pickFile(QWidget* parent) {
    auto* dialog =
        new QFileDialog(parent, QStringLiteral("选择名单图片"),
                        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                        QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp *.webp *.tif *.tiff)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setWindowModality(Qt::WindowModal);
    // Qt's own dialog: the same on every platform, and reachable by tests and automation.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    QString chosen;
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [&chosen](const QString& file) { chosen = file; });
    dialog->open();
    // A named local: GCC 12 mishandles temporaries inside co_await expressions.
    auto closed = qCoro(dialog, &QDialog::finished);
    const int answer = co_await closed;
    dialog->deleteLater();
    if (answer != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    QCoro::Task<QString> saved = runOffThread([chosen] { return savePickedImageFile(chosen); });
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
    QCoro::Task<QString> saved = runOffThread([frame = *shot] { return savePickedImage(frame); });
    co_return co_await saved;
}

}  // namespace quorvel
