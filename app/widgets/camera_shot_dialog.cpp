#include "widgets/camera_shot_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <opencv2/imgproc.hpp>

#include "widgets/dialog_parts.h"

namespace quorvel {

namespace {
constexpr QSize kViewSize(640, 400);
const QString kTitle = QStringLiteral("拍照识别名单");
}  // namespace

CameraShotDialog::CameraShotDialog(CameraSession* camera, QWidget* anchor)
    : ModalOverlay(anchor, kTitle, Dismissal{.outsideClick = false, .escape = true}),
      m_camera(camera) {
    card()->setMaximumWidth(QWIDGETSIZE_MAX);  // room for the live picture
    content()->setSpacing(14);
    content()->addWidget(dialogTitle(kTitle));
    m_view = new QLabel(QStringLiteral("摄像头未就绪"));
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setMinimumSize(kViewSize);
    m_view->setStyleSheet(QStringLiteral("background: black; color: #C4C6D0; font-size: 15px;"));
    m_view->setAccessibleName(QStringLiteral("摄像头画面"));
    content()->addWidget(m_view, 1);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    QPushButton* cancel = textButton(QStringLiteral("取消"));
    connect(cancel, &QPushButton::clicked, this, [this] { close(false); });
    row->addWidget(cancel);
    m_shoot = filledButton(QStringLiteral("拍照"));
    m_shoot->setEnabled(false);
    connect(m_shoot, &QPushButton::clicked, this, [this] {
        m_shotRequested = true;
        m_shoot->setEnabled(false);
    });
    row->addWidget(m_shoot);
    content()->addLayout(row);
    if (m_camera)
        connect(m_camera, &CameraSession::frameRead, this, &CameraShotDialog::onFrame);
}

void CameraShotDialog::onFrame(const CameraFrame& camera) {
    // The whole frame, not the capture screen's 7:9 preview: the shot is the whole picture.
    const cv::Mat& frame = camera.full;
    if (frame.empty() || frame.type() != CV_8UC3)
        return;
    if (m_shotRequested) {
        // The frame belongs to the session's loop: the shot is a copy.
        m_shotRequested = false;
        m_shot = frame.clone();
        close(true);
        return;
    }
    m_shoot->setEnabled(true);
    // The preview only needs the label's size: scale first, convert the small image.
    const double scale =
        std::min(double(m_view->width()) / frame.cols, double(m_view->height()) / frame.rows);
    cv::Mat small;
    cv::resize(frame, small,
               cv::Size(std::max(1, int(frame.cols * scale)), std::max(1, int(frame.rows * scale))),
               0, 0, cv::INTER_AREA);
    cv::cvtColor(small, small, cv::COLOR_BGR2RGB);
    const QImage image(small.data, small.cols, small.rows, int(small.step), QImage::Format_RGB888);
    m_view->setPixmap(QPixmap::fromImage(image.copy()));
}

QCoro::Task<std::optional<cv::Mat>> CameraShotDialog::shoot() {
    QCoro::Task<bool> closing = answer();
    co_await closing;
    co_return std::optional<cv::Mat>(m_shot);  // a copy: QCoro's return_value moves from it
}

}  // namespace quorvel
