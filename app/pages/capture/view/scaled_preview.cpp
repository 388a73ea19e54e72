/*
 * Draws the camera preview over the box and keeps the prepared picture between paints. A new
 * frame, size, mirror setting or pixel ratio prepares it again: taken over as it is when it was
 * made for exactly this view, otherwise scaled and, if needed, flipped. The final draw is clipped
 * to the box.
 */
#include "pages/capture/view/scaled_preview.h"

#include <QPainter>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "widgets/cover_painter.h"

namespace quorvel {

namespace {

// The image's pixels as a four-channel matrix (no copy).
cv::Mat pixelsOf(QImage& image) {
    // The matrix borrows the image's memory, so the image must outlive it; the stride is passed
    // because rows may be padded.
    return cv::Mat(image.height(), image.width(), CV_8UC4, image.bits(), size_t(image.bytesPerLine()));
}

}  // namespace

void ScaledPreview::paint(QPainter& painter, const QImage& preview, const PreviewShape& made, QSize size,
                          bool mirrored, qreal pixelRatio) {
    if (preview.isNull() || size.isEmpty())
        return;
    // `made` is not compared, so the same image must come with the same shape each time.
    if (m_scaled.isNull() || preview.cacheKey() != m_key || size != m_size || mirrored != m_mirrored ||
        pixelRatio != m_pixelRatio) {
        QSize drawn = preview.size();
        if (made == PreviewShape::forBox(size.width(), size.height(), pixelRatio, mirrored)) {
            m_scaled = preview;
        } else {
            const CoverTransform t = coverTransform(preview.size(), size);
            drawn = QSize(std::max(1, int(std::lround(preview.width() * t.scale * pixelRatio))),
                          std::max(1, int(std::lround(preview.height() * t.scale * pixelRatio))));
            // Four bytes a pixel are needed to match the CV_8UC4 matrices.
            QImage source = preview.format() == QImage::Format_RGB32 ? preview
                                                                     : preview.convertToFormat(QImage::Format_RGB32);
            QImage scaled(drawn, QImage::Format_RGB32);
            // Leaves before the key is stored, so the next paint tries again.
            if (scaled.isNull())
                return;
            // The source is only read: constBits() keeps it from being detached and copied.
            const cv::Mat from(source.height(), source.width(), CV_8UC4, const_cast<uchar*>(source.constBits()),
                               size_t(source.bytesPerLine()));
            cv::Mat to = pixelsOf(scaled);
            // The target already has the right size and type, so OpenCV writes straight into
            // `scaled` instead of allocating its own buffer.
            cv::resize(from, to, to.size(), 0, 0, cv::INTER_LINEAR);
            // Flips only when the wanted side differs from the one the preview already has.
            if (mirrored != made.mirrored)
                cv::flip(to, to, 1);
            scaled.setDevicePixelRatio(pixelRatio);
            m_scaled = std::move(scaled);
        }
        m_key = preview.cacheKey();
        m_size = size;
        m_mirrored = mirrored;
        m_pixelRatio = pixelRatio;
        // Centred as the cover transform centres it; a mirror keeps the centre.
        m_at = QPointF(std::round((size.width() - drawn.width() / pixelRatio) / 2 * pixelRatio) / pixelRatio,
                       std::round((size.height() - drawn.height() / pixelRatio) / 2 * pixelRatio) / pixelRatio);
    }
    painter.save();
    // A covering picture sticks out of the box, such as 1200 pixels over 700; intersecting keeps
    // the caller's own clip in force.
    painter.setClipRect(QRect(QPoint(), size), Qt::IntersectClip);
    painter.drawImage(m_at, m_scaled);
    painter.restore();
}

}  // namespace quorvel
