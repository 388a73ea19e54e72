/*
 * Shows a saved photo as a card that hides itself. showPhoto() sets the name and the failed checks
 * at once, starts the decoding and the timer, and the picture joins a later paint when its
 * decoding ends. placeIn() only computes a rectangle and leaves the geometry to its caller.
 */
#include "pages/capture/view/saved_photo_overlay.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "widgets/compliance_mark.h"
#include "widgets/photo_image.h"
#include "widgets/photo_viewer.h"

namespace quorvel {

namespace {
constexpr int kMargin = 12;
constexpr double kPhotoRatio = 531.0 / 413.0;  // height : width of an ID photo
constexpr double kCaptionShare = 0.12;         // of the photo's width, for the name below it
}  // namespace

SavedPhotoOverlay::SavedPhotoOverlay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_hide.setSingleShot(true);
    m_hide.setInterval(kShownMs);
    connect(&m_hide, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void SavedPhotoOverlay::showPhoto(const QString& path) {
    m_path = path;
    m_name = PhotoViewer::fileNameOf(path);
    // Drops the previous picture, so that it is not painted with the new name and checks; until
    // the decoding ends, a paint shows only the card and the name.
    m_image = QImage();
    m_failedChecks = complianceFailuresOf(path);
    setAccessibleName(QStringLiteral("已保存：") + m_name);
    setAccessibleDescription(complianceFailureText(m_failedChecks));
    decodePhotoAsync(this, path, 0, [this, path](const QImage& image) {
        if (path != m_path)
            return;  // a newer photo came meanwhile
        m_image = image;
        update();
    });
    show();
    raise();
    // Restarts a running countdown, so a newer photo gets its full time. The time spent decoding
    // counts towards it.
    m_hide.start();
}

QRect SavedPhotoOverlay::placeIn(QSize area, const QRect& box) {
    // QRect::right() is the last pixel inside the box, hence the extra 1. An area 1000 wide with a
    // box from 200 to 699 leaves 276, more than 40 % of the box (200), so the card is 276 wide and
    // starts at 712. With too little room it overlaps the box instead.
    const int room = area.width() - box.right() - 1 - 2 * kMargin;
    const int width = std::max(room, int(box.width() * 0.4));
    // Width 276 gives 276 * (1.2857 + 0.12), cut to 387; a low box limits it further, and the
    // photo then shrinks inside the card.
    const int height = int(width * (kPhotoRatio + kCaptionShare));
    return {area.width() - kMargin - width, box.top() + kMargin, width,
            std::min(height, box.height() - 2 * kMargin)};
}

void SavedPhotoOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF all(rect());
    // Up to a card width of 200 the 24-pixel minimum decides; at 276 the caption is 33.12 high and
    // its text 16 pixels.
    const double caption = std::max(24.0, all.width() * kCaptionShare);
    const QRectF photoBox(all.left(), all.top(), all.width(), all.height() - caption);

    // A light frame around the photo, so that its white background stands out on any preview.
    QPainterPath card;
    card.addRoundedRect(all, 8, 8);
    painter.fillPath(card, QColor(0, 0, 0, 200));
    if (!m_image.isNull()) {
        // KeepAspectRatio fits the whole photo into the box, so the outline and the band below
        // follow the photo's real edges, not the card's.
        const QRectF placed =
            placeImage(m_image.size(), photoBox.adjusted(6, 6, -6, -2), Qt::KeepAspectRatio);
        painter.drawImage(placed, m_image);
        // Green for a photo that passed every check, amber with the failures across its foot
        // for one that did not.
        const bool failed = !m_failedChecks.isEmpty();
        painter.setPen(QPen(failed ? kComplianceAmber : QColor(0x2E, 0xCC, 0x71), 3));
        painter.drawRect(placed);
        if (failed) {
            paintComplianceMark(painter, placed);
            QFont small = painter.font();
            small.setPixelSize(int(std::clamp(placed.width() * 0.06, 11.0, 18.0)));
            painter.setFont(small);
            const QString text = complianceFailureText(m_failedChecks);
            // The band is 2.4 lines high, which holds two wrapped lines, and covers the photo's
            // foot rather than adding to the card's height.
            const QRectF band(placed.left(), placed.bottom() - painter.fontMetrics().height() * 2.4,
                              placed.width(), painter.fontMetrics().height() * 2.4);
            painter.fillRect(band, kComplianceAmber);
            painter.setPen(Qt::black);
            painter.drawText(band.adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
        }
    }
    QFont font = painter.font();
    // Sets the size anew, since the failure text may have left its own font on the painter.
    font.setPixelSize(int(std::clamp(caption * 0.5, 13.0, 24.0)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QRectF captionBox(all.left() + 6, photoBox.bottom(), all.width() - 12, caption);
    painter.drawText(
        captionBox, Qt::AlignCenter,
        painter.fontMetrics().elidedText(m_name, Qt::ElideMiddle, int(captionBox.width())));
}

}  // namespace quorvel
