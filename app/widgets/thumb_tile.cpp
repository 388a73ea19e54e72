/*
 * Painting drives the loading here: paintEvent looks the photo up in the shared cache, and a miss
 * starts a decode whose callback stores the image under the same key and asks for another paint.
 * One decode runs at a time per tile. A failed decode sets m_broken, after which painting draws
 * the symbol and does not try the file again.
 */
#include "widgets/thumb_tile.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include "widgets/compliance_mark.h"
#include "widgets/line_icons.h"
#include "widgets/photo_image.h"
#include "widgets/thumb_cache.h"

namespace quorvel {

namespace {
constexpr qreal kCornerRadius = 8;
const QColor kTileBackground(0x2A, 0x2A, 0x2A);
const QColor kBrokenSymbol(0x9E, 0x9E, 0x9E);
const QColor kHighlight(0x2D, 0x6C, 0xDF);
constexpr qreal kHighlightWidth = 3;
}  // namespace

ThumbTile::ThumbTile(ThumbCache& cache, QString path, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), m_cache(cache), m_path(std::move(path)), m_key(ThumbCache::keyOf(m_path)) {
    // An empty onTap stays unconnected, since calling an empty std::function throws.
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, std::move(onTap), Qt::QueuedConnection);
    m_failedChecks = complianceFailuresOf(m_path);
    const QString failures = complianceFailureText(m_failedChecks);
    setToolTip(QStringLiteral("单击查看大图，再点返回拍摄") +
               (failures.isEmpty() ? QString() : QLatin1Char('\n') + failures));
    setAccessibleDescription(failures);
    setAccessibleName(QFileInfo(m_path).fileName());
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QImage ThumbTile::image() const { return m_cache.find(m_key); }

void ThumbTile::decode() {
    // Repaints while a decode is running miss the cache too; without this check each would start
    // another decode of the same file.
    if (m_decoding)
        return;
    m_decoding = true;
    decodePhotoAsync(this, m_path, kDecodeWidth, [this](const QImage& image) {
        m_decoding = false;
        m_broken = image.isNull();
        if (!m_broken) {
            // The 3:4 tile shows at most 4/3 of the width in height: a taller photo keeps its
            // middle, so every kept image is at most 240 × 320.
            const int tallest = kDecodeWidth * 4 / 3;
            // Example: a 240 × 426 photo loses (426 - 320) / 2 = 53 rows at the top and as many at
            // the bottom.
            m_cache.insert(
                m_key, image.height() > tallest
                           ? image.copy(0, (image.height() - tallest) / 2, image.width(), tallest)
                           : image);
        }
        update();
    });
}

void ThumbTile::setHighlighted(bool highlighted) {
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

int ThumbTile::heightForWidth(int width) const {
    return width * 4 / 3;
}

QSize ThumbTile::sizeHint() const {
    return {102, heightForWidth(102)};
}

void ThumbTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.setClipPath(tile);
    painter.fillRect(rect(), kTileBackground);
    // Held by value: the QImage shares its pixels, so it stays valid even if the cache drops its
    // own entry.
    const QImage shown = image();
    if (!shown.isNull()) {
        painter.drawImage(placeImage(shown.size(), QRectF(rect()), Qt::KeepAspectRatioByExpanding), shown);
    } else if (!m_broken) {
        decode();  // first painted, or dropped from the cache since
    } else {
        const qreal side = std::min(width(), height()) * 0.4;
        QRectF symbol(0, 0, side, side);
        symbol.moveCenter(QRectF(rect()).center());
        paintLineIcon(painter, LineIcon::BrokenImage, symbol, kBrokenSymbol);
    }
    if (!m_failedChecks.isEmpty())
        paintComplianceMark(painter, QRectF(rect()));
    if (m_highlighted) {
        painter.setClipping(false);
        painter.setPen(QPen(kHighlight, kHighlightWidth));
        painter.setBrush(Qt::NoBrush);
        // Half the pen's width, 1.5 pixels, keeps the whole 3-pixel stroke inside the widget; the
        // radius shrinks with it to 6.5 so that the stroke's outer edge follows the tile's corner.
        const qreal inset = kHighlightWidth / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                kCornerRadius - inset, kCornerRadius - inset);
    }
}

}  // namespace quorvel
