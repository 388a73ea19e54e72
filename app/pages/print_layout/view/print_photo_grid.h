#pragma once
// The print layout screen's photo grid: one tile per offered photo, in order, in a scrolling
// grid (tiles at most 170 pixels wide, 10 apart, width to height 0.72, 12 around). Rebuilt
// when the list changes; the tiles' ticks follow the selection. A click ticks or unticks.
#include <QHash>
#include <QScrollArea>

namespace quorvel {

class PrintLayoutPageState;
class PrintPhotoTile;

class PrintPhotoGrid : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxTileWidth = 170;
    static constexpr int kSpacing = 10;
    static constexpr double kAspect = 0.72;
    static constexpr int kMargin = 12;

    explicit PrintPhotoGrid(PrintLayoutPageState& state, QWidget* parent = nullptr);

    QList<PrintPhotoTile*> tiles() const;

private:
    void buildGrid();
    void showTicks();

    PrintLayoutPageState& m_state;
    QWidget* m_list;
};

}  // namespace quorvel
