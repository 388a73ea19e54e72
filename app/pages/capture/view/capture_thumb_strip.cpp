/*
 * Shows the state's photo list as a column of clickable tiles, with a heading count above and a
 * hint while the list is empty. State signals drive the refreshes; a click only changes the
 * state's viewing photo, and the highlight follows through viewingChanged. m_byPath holds the
 * current tiles by cache key, so that a refresh can keep those whose photo is unchanged.
 */
#include "pages/capture/view/capture_thumb_strip.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "pages/capture/state/desktop_capture_page_state.h"
#include "widgets/thumb_cache.h"
#include "widgets/thumb_tile.h"

namespace quorvel {

CaptureThumbStrip::CaptureThumbStrip(DesktopCapturePageState& state, ThumbCache& thumbs, QWidget* parent)
    : QWidget(parent), m_state(state), m_thumbs(thumbs) {
    setFixedWidth(126);
    setObjectName(QStringLiteral("thumbStrip"));
    setAttribute(Qt::WA_StyledBackground, true);
    // The scroll bar is a thin handle on the strip's own dark, not the platform's light bar.
    setStyleSheet(QStringLiteral(
        "QWidget#thumbStrip { background: #15171C; }"
        " QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
        " QScrollBar:vertical { background: #15171C; width: 8px; margin: 0; border: none; }"
        " QScrollBar::handle:vertical { background: #3A3F4A; border-radius: 4px; min-height: 32px; "
        "}"
        " QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed { background: "
        "#5A6170; }"
        " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
        " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 10, 8, 8);
    layout->setSpacing(8);
    m_heading = new QLabel;
    m_heading->setStyleSheet(QStringLiteral("color: white; font-size: 13px; font-weight: 600;"));
    layout->addWidget(m_heading);

    m_empty = new QLabel(QStringLiteral("拍过的照片\n会显示在这里"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: #8A8F99; font-size: 12px;"));
    layout->addWidget(m_empty);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget;
    m_tiles = new QVBoxLayout(m_list);
    m_tiles->setContentsMargins(0, 0, 0, 0);
    m_tiles->setSpacing(8);
    // The stretch stays the layout's last item: it pushes the tiles to the top, and rebuildTiles
    // inserts before it and stops removing once it alone is left.
    m_tiles->addStretch();
    scroll->setWidget(m_list);
    layout->addWidget(scroll, 1);

    const auto heading = [this] {
        m_heading->setText(QStringLiteral("已拍照片 ") + QString::number(m_state.stats().folderCount));
    };
    connect(&state, &DesktopCapturePageState::statsChanged, this, heading);
    connect(&state, &DesktopCapturePageState::thumbsChanged, this, &CaptureThumbStrip::rebuildTiles);
    connect(&state, &DesktopCapturePageState::viewingChanged, this,
            &CaptureThumbStrip::highlightViewed);
    // The signals report later changes only, so the first fill is done by hand, after the labels
    // and the tile layout exist.
    heading();
    rebuildTiles();
}

void CaptureThumbStrip::rebuildTiles() {
    const QStringList& paths = m_state.thumbs();
    m_empty->setVisible(paths.isEmpty());
    // Deleting a layout item below leaves its widget alive: the old tiles stay reachable through
    // m_byPath until they are put back or deleted.
    QHash<QString, QPointer<ThumbTile>> kept;
    // Take every tile out, then put back, in order, the tiles of the listed paths. A tile is
    // reused only while its file is unchanged: a photo replaced under the same name (a student
    // photographed again) is decoded anew.
    while (m_tiles->count() > 1)
        delete m_tiles->takeAt(0);
    for (const QString& path : paths) {
        const QString key = ThumbCache::keyOf(path);
        // take() empties the old map tile by tile, so what is left in it after the loop belongs to
        // photos no longer listed or since replaced.
        QPointer<ThumbTile> tile = m_byPath.take(key);
        if (!tile) {
            // The path is captured by value because the list may change before a click; the open
            // photo is read at the click, which makes the tile a toggle.
            tile = new ThumbTile(m_thumbs, path, [this, path] {
                const auto& viewing = m_state.viewing();
                m_state.setViewing(viewing == path ? std::nullopt : std::optional(path));
            });
        }
        m_tiles->insertWidget(m_tiles->count() - 1, tile);
        kept.insert(key, tile);
    }
    for (const QPointer<ThumbTile>& gone : std::as_const(m_byPath))
        delete gone.data();
    m_byPath = std::move(kept);
    // New tiles know nothing of the open photo yet, and a changed list emits no viewingChanged.
    highlightViewed();
}

void CaptureThumbStrip::highlightViewed() {
    const std::optional<QString>& viewing = m_state.viewing();
    // An empty viewing equals no path, so closing the photo clears the highlight everywhere.
    for (const QPointer<ThumbTile>& tile : std::as_const(m_byPath))
        if (tile)
            tile->setHighlighted(viewing == tile->path());
}

}  // namespace quorvel
