/*
 * Shows the state's file list as tiles and keeps their ticks in step with the state's selection. A
 * click or toggle on a tile goes to the state as a request, and the tick follows when
 * selectionChanged runs showTicks(). No list of tiles is stored: the children of m_list are the
 * record, which tiles() reads afresh on each call.
 */
#include "pages/print_layout/view/print_photo_grid.h"

#include "pages/print_layout/state/print_layout_page_state.h"
#include "pages/print_layout/view/print_photo_tile.h"
#include "widgets/tile_grid_layout.h"

namespace quorvel {

PrintPhotoGrid::PrintPhotoGrid(PrintLayoutPageState& state, QWidget* parent)
    : QScrollArea(parent), m_state(state), m_list(new QWidget) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(QStringLiteral("照片"));
    m_list->setLayout(new TileGridLayout(kMaxTileWidth, kSpacing, kAspect, kMargin));
    setWidget(m_list);
    connect(&state, &PrintLayoutPageState::filesChanged, this, &PrintPhotoGrid::buildGrid);
    connect(&state, &PrintLayoutPageState::selectionChanged, this, &PrintPhotoGrid::showTicks);
    buildGrid();
}

QList<PrintPhotoTile*> PrintPhotoGrid::tiles() const {
    return m_list->findChildren<PrintPhotoTile*>(Qt::FindDirectChildrenOnly);
}

void PrintPhotoGrid::buildGrid() {
    // Deleted at once and not with deleteLater(): tiles() collects the direct children, so old
    // tiles still waiting for deletion would be found beside the new ones.
    for (PrintPhotoTile* tile : tiles()) delete tile;
    for (const QString& path : m_state.files()) {
        auto* tile = new PrintPhotoTile(path, m_list);
        // A click or a screen reader's toggle asks; the state decides and the ticks show its
        // answer. Queued: toggling rebuilds the ticks of the tile being asked.
        const auto ask = [this, path] { m_state.toggle(path); };
        connect(tile, &QAbstractButton::clicked, this, ask, Qt::QueuedConnection);
        connect(tile, &PrintPhotoTile::tickAsked, this, ask, Qt::QueuedConnection);
        m_list->layout()->addWidget(tile);
    }
    showTicks();
}

void PrintPhotoGrid::showTicks() {
    for (PrintPhotoTile* tile : tiles()) tile->setTicked(m_state.isSelected(tile->path()));
}

}  // namespace quorvel
