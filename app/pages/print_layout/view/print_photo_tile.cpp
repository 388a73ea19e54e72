/*
 * Draws one photo with its file name as a checkable button whose tick is set by its owner.
 * setTicked() raises m_showingTick around setChecked(), so checkStateSet() can tell the owner's
 * update from a toggle made elsewhere and emits tickAsked() for the latter alone. The image
 * arrives later through the decode callback, and until then paintEvent() fills the photo's place
 * with grey.
 */
#include "pages/print_layout/view/print_photo_tile.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include "widgets/theme.h"
#include "widgets/compliance_mark.h"
#include "widgets/photo_image.h"

namespace quorvel {

namespace {
constexpr qreal kCorner = 8;
const QColor kOutline(0xC4, 0xC6, 0xD0);
const QColor kNoPhoto(0xE3, 0xE5, 0xEA);
const QColor kName(0x1B, 0x1C, 0x20);
}  // namespace

PrintPhotoTile::PrintPhotoTile(QString path, QWidget* parent)
    : QAbstractButton(parent), m_path(std::move(path)) {
    // The name is what follows the last separator of either kind.
    m_name = QFileInfo(QString(m_path).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    // setChecked() does nothing on a button that is not checkable, so without this no tick would
    // show.
    setCheckable(true);
    setText(m_name);
    setAccessibleName(m_name);
    m_failedChecks = complianceFailuresOf(m_path);
    const QString failures = complianceFailureText(m_failedChecks);
    setAccessibleDescription(failures);
    setToolTip(failures.isEmpty() ? m_name : m_name + QLatin1Char('\n') + failures);
    setCursor(Qt::PointingHandCursor);
    // The grid gives every tile its size.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    decodePhotoAsync(this, m_path, kDecodeWidth, [this](const QImage& image) {
        m_image = image;
        update();
    });
}

QString PrintPhotoTile::shownName(const QString& name, const QFontMetrics& metrics, int width) {
    // The station's names share their beginning (证件照_<date>_, the class's seq) and differ at
    // the end: the time or the student's name. A name too long loses its beginning.
    return metrics.elidedText(name, Qt::ElideLeft, width);
}

void PrintPhotoTile::setTicked(bool ticked) {
    m_showingTick = true;
    setChecked(ticked);
    m_showingTick = false;
    update();
}

void PrintPhotoTile::checkStateSet() {
    if (!m_showingTick) emit tickAsked();
}

void PrintPhotoTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const bool ticked = isChecked();
    const qreal frameWidth = ticked ? 2.5 : 1.0;
    // A pen straddles its path, so the rectangle moves in by half the frame: 1.25 on each side for
    // the ticked 2.5, which puts the frame's outer edge on the widget's edge.
    const QRectF tile = QRectF(rect()).adjusted(frameWidth / 2, frameWidth / 2, -frameWidth / 2,
                                                -frameWidth / 2);
    QPainterPath shape;
    shape.addRoundedRect(tile, kCorner, kCorner);
    painter.fillPath(shape, Qt::white);

    // Moves in by the other half of the frame and leaves the name strip free: a ticked tile 236
    // high has a photo 236 - 5 - 26 = 205 high.
    const QRectF photo = tile.adjusted(frameWidth / 2, frameWidth / 2, -frameWidth / 2,
                                       -frameWidth / 2 - kNameHeight);
    painter.save();
    QPainterPath photoClip;
    photoClip.addRoundedRect(photo, kCorner - 2, kCorner - 2);
    painter.setClipPath(photoClip);
    if (m_image.isNull())
        painter.fillRect(photo, kNoPhoto);
    else
        painter.drawImage(placeImage(m_image.size(), photo, Qt::KeepAspectRatioByExpanding), m_image);
    // Drops the photo's clip; the name lies below the photo and would otherwise be cut away.
    painter.restore();
    if (!m_failedChecks.isEmpty())
        paintComplianceMark(painter, photo);

    const QColor primary = primaryColor();
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setBold(ticked);
    painter.setFont(font);
    painter.setPen(ticked ? primary : kName);
    const QRectF nameBox(photo.left() + 6, photo.bottom(), photo.width() - 12, kNameHeight);
    // The font must be set on the painter before this, as the name is measured and shortened with
    // the weight it is drawn in.
    painter.drawText(nameBox, Qt::AlignCenter,
                     shownName(m_name, painter.fontMetrics(), int(nameBox.width())));

    painter.setPen(QPen(ticked ? primary : kOutline, frameWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

}  // namespace quorvel
