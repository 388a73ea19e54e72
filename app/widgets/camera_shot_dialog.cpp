#include "widgets/camera_shot_dialog.h"

#include <qcoro/qcorosignal.h>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <opencv2/imgproc.hpp>

namespace quorvel {

namespace {
constexpr QSize kViewSize(640, 400);
}

CameraShotDialog::CameraShotDialog(CameraSession* camera, QWidget* parent)
    : QDialog(parent), m_camera(camera) {
    setWindowTitle(QStringLiteral("拍照识别名单"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    m_view = new QLabel(QStringLiteral("摄像头未就绪"));
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setMinimumSize(kViewSize);
    m_view->setStyleSheet(QStringLiteral("background: black; color: #C4C6D0; font-size: 15px;"));
    m_view->setAccessibleName(QStringLiteral("摄像头画面"));
    layout->addWidget(m_view, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    m_shoot = new QPushButton(QStringLiteral("拍照"));
    m_shoot->setProperty("filled", true);
    m_shoot->setEnabled(false);
    m_shoot->setDefault(true);
    connect(m_shoot, &QPushButton::clicked, this, [this] {
        m_shotRequested = true;
        m_shoot->setEnabled(false);
    });
    row->addWidget(m_shoot);
    layout->addLayout(row);
    if (m_camera)
        connect(m_camera, &CameraSession::frameRead, this, &CameraShotDialog::onFrame);
}

void CameraShotDialog::onFrame(const cv::Mat& frame) {
    if (frame.empty() || frame.type() != CV_8UC3)
        return;
    if (m_shotRequested) {
        // The frame belongs to the session's loop: the shot is a copy.
        m_shotRequested = false;
        emit shotTaken(frame.clone());
        accept();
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
    std::optional<cv::Mat> taken;
    connect(this, &CameraShotDialog::shotTaken, this,
            [&taken](const cv::Mat& frame) { taken = frame; });
    open();
    // A named local: GCC 12 mishandles temporaries inside co_await expressions.
    auto closed = qCoro(this, &QDialog::finished);
    co_await closed;
    deleteLater();
    co_return taken;
}

}  // namespace quorvel
