#pragma once
// The capture screen's left column: "已拍照片 N" and the newest photos as tiles. A tile opens
// the photo in the viewer, a second click on the same tile closes it. Tiles of photos that
// are still listed are kept across refreshes; only the tiles in sight (and a few recently
// seen, see ThumbCache) hold a decoded photo.
#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class DesktopCapturePageState;
class ThumbCache;
class ThumbTile;

class CaptureThumbStrip : public QWidget {
    Q_OBJECT
public:
    // The tiles keep their decoded photos in `thumbs`, which outlives the strip.
    CaptureThumbStrip(DesktopCapturePageState& state, ThumbCache& thumbs, QWidget* parent = nullptr);

private:
    void rebuildTiles();
    void highlightViewed();

    DesktopCapturePageState& m_state;
    ThumbCache& m_thumbs;
    QLabel* m_heading;
    QLabel* m_empty;
    QWidget* m_list;
    QVBoxLayout* m_tiles;
    QHash<QString, QPointer<ThumbTile>> m_byPath;
};

}  // namespace quorvel
