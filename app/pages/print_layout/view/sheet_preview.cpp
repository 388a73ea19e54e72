/*
 * Shows one of four stacked pages, chosen anew from the state whenever previewChanged fires.
 * showState() alone decides: it tests busy, error and sheet in that order and falls back to the
 * hint, so an old sheet gives way to the spinner while a new one is composed. A sheet comes as
 * JPEG bytes and is decoded into m_sheetImage, which the image page paints through a reference.
 * The step buttons ask the state for a neighbouring sheet and leave the display to the next
 * signal.
 */
#include "pages/print_layout/view/sheet_preview.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "pages/print_layout/state/print_layout_page_state.h"
#include "widgets/theme.h"
#include "widgets/busy_spinner.h"
#include "widgets/page_image_viewer.h"
#include "widgets/photo_image.h"

namespace quorvel {

namespace {

constexpr qreal kCorner = 12;
constexpr int kPadding = 12;

// Paints the sheet scaled to fit, centred, with a faint shadow line so white paper shows on
// the white box; a click opens it over the window, to be zoomed and panned.
class SheetImageView : public QAbstractButton {
public:
    explicit SheetImageView(const QImage& image) : m_image(image) {
        setText(QStringLiteral("排版预览图"));
        setToolTip(QStringLiteral("点击放大查看"));
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [this] {
            // The viewer gets the image the preview paints, already scaled down to at most 1200
            // pixels a side, and not the full sheet.
            if (!m_image.isNull())
                (new PageImageViewer(this, m_image, QStringLiteral("排版预览")))->open();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box = QRectF(rect()).adjusted(kPadding, kPadding, -kPadding, -kPadding);
        const QRectF placed = placeImage(m_image.size(), box, Qt::KeepAspectRatio);
        painter.drawImage(placed, m_image);
        painter.setPen(QColor(0xD0, 0xD3, 0xDA));
        // Half a pixel outside the image, so the one pixel line runs around the paper and covers
        // none of it.
        painter.drawRect(placed.adjusted(-0.5, -0.5, 0.5, 0.5));
    }

private:
    // Refers to the owner's image, so a newly decoded sheet is seen here without a setter. The
    // owner has to call update() after changing it and must keep the image alive as long as this
    // view paints.
    const QImage& m_image;
};

}  // namespace

SheetPreview::SheetPreview(PrintLayoutPageState& state, QWidget* parent)
    : QWidget(parent), m_state(state) {
    setAccessibleName(QStringLiteral("排版预览"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pages = new QStackedLayout;
    column->addLayout(m_pages, 1);

    m_progress = new QWidget;
    auto* progress = new QVBoxLayout(m_progress);
    progress->addStretch();
    progress->addWidget(new BusySpinner(primaryColor(), 36), 0, Qt::AlignHCenter);
    auto* progressText = new QLabel(QStringLiteral("正在排版…"));
    progressText->setStyleSheet(QStringLiteral("color: #44474F; font-size: 14px;"));
    progress->addWidget(progressText, 0, Qt::AlignHCenter);
    progress->addStretch();

    m_error = new QLabel;
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setMargin(16);
    m_error->setStyleSheet(QStringLiteral("color: #BA1A1A; font-size: 14px;"));

    // m_sheetImage is still null here but already constructed, although it is declared after
    // m_sheetPage, because this runs in the constructor's body.
    m_sheetPage = new SheetImageView(m_sheetImage);

    m_hint = new QLabel(QStringLiteral("勾选左侧照片后自动生成预览"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("color: #74777F; font-size: 14px;"));

    // The casts give the list one element type; with QWidget* and QLabel* mixed, the loop would
    // not compile.
    for (QWidget* page : {m_progress, static_cast<QWidget*>(m_error), m_sheetPage,
                          static_cast<QWidget*>(m_hint)})
        m_pages->addWidget(page);
    m_steps = new QWidget;
    auto* steps = new QHBoxLayout(m_steps);
    steps->setContentsMargins(kPadding, 0, kPadding, kPadding);
    m_previous = new QPushButton(QStringLiteral("‹ 上一张"));
    m_previous->setAccessibleName(QStringLiteral("上一张"));
    m_sheetLine = new QLabel;
    m_sheetLine->setAlignment(Qt::AlignCenter);
    m_sheetLine->setStyleSheet(QStringLiteral("color: #1B1C20; font-size: 14px;"));
    m_next = new QPushButton(QStringLiteral("下一张 ›"));
    m_next->setAccessibleName(QStringLiteral("下一张"));
    steps->addWidget(m_previous);
    steps->addWidget(m_sheetLine, 1);
    steps->addWidget(m_next);
    for (QPushButton* step : {m_previous, m_next}) {
        step->setCursor(Qt::PointingHandCursor);
        step->setStyleSheet(QStringLiteral("QPushButton { font-size: 14px; padding: 4px 10px; }"));
    }
    column->addWidget(m_steps);
    // Neither handler checks its range: showState() disables the button that would step past the
    // first or the last sheet.
    connect(m_previous, &QPushButton::clicked, this,
            [this] { m_state.showSheet(m_state.sheetIndex() - 1); });
    connect(m_next, &QPushButton::clicked, this,
            [this] { m_state.showSheet(m_state.sheetIndex() + 1); });
    connect(&state, &PrintLayoutPageState::previewChanged, this, &SheetPreview::showState);
    showState();
}

void SheetPreview::showState() {
    if (m_state.busy()) {
        m_shows = Shows::Progress;
        m_pages->setCurrentWidget(m_progress);
    } else if (m_state.error()) {
        m_shows = Shows::Error;
        m_error->setText(*m_state.error());
        m_pages->setCurrentWidget(m_error);
    } else if (m_state.sheet()) {
        m_shows = Shows::Sheet;
        // Decoded once per sheet; the view keeps a small copy, the state the JPEG bytes.
        if (m_shownBytes != *m_state.sheet()) {
            m_shownBytes = *m_state.sheet();
            // QBuffer reads from m_shownBytes itself and makes no copy, so the bytes must not
            // change until read() is done. They stay afterwards as the key that spares decoding
            // the same sheet again.
            QBuffer bytes(&m_shownBytes);
            QImageReader reader(&bytes, "jpg");
            // The decoder scales while it reads: far quicker than a full A4 decode.
            reader.setScaledSize(reader.size().scaled(QSize(1200, 1200), Qt::KeepAspectRatio));
            // A failed decode gives a null image, for which the view paints nothing and opens no
            // viewer.
            m_sheetImage = reader.read();
        }
        m_pages->setCurrentWidget(m_sheetPage);
        m_sheetPage->update();
        m_sheetLine->setText(m_state.sheetLine());
        // With 5 sheets, index 0 disables the step back, and index 4 the step forward, as 4 + 1 is
        // not below 5.
        m_previous->setEnabled(m_state.sheetIndex() > 0);
        m_next->setEnabled(m_state.sheetIndex() + 1 < m_state.sheetCount());
    } else {
        m_shows = Shows::Hint;
        m_pages->setCurrentWidget(m_hint);
    }
    // Comes last because it reads the m_shows set above. For a single sheet the row is hidden and
    // the pages take its height.
    m_steps->setVisible(m_shows == Shows::Sheet && m_state.sheetCount() > 1);
}

void SheetPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // Drawn half a pixel in, so the one pixel frame fills whole pixels: in a box 300 wide the path
    // runs from 0.5 to 299.5 and the line stays inside the widget.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCorner, kCorner);
    painter.fillPath(box, Qt::white);
    painter.setPen(QColor(0xC4, 0xC6, 0xD0));
    painter.drawPath(box);
}

}  // namespace quorvel
