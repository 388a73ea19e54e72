#pragma once
// One tile of the capture screen's strip of newest photos: the photo filling a 3:4 tile with
// rounded corners, a broken-image symbol when the file cannot be read. UI thread only; the
// photo is decoded when the tile is painted, on the thread pool, small (240 pixels wide,
// at most 320 tall), never at full size, and kept in the shared ThumbCache: a tile scrolled
// out of sight holds no image.
#include <QAbstractButton>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace quorvel {

class ThumbCache;

class ThumbTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kDecodeWidth = 240;

    // A click runs onTap, from the event loop (so it may rebuild the strip).
    // The decoded photo is kept in `cache`, which outlives the tile.
    ThumbTile(ThumbCache& cache, QString path, std::function<void()> onTap, QWidget* parent = nullptr);

    const QString& path() const { return m_path; }
    // The decoded photo; null until the tile is painted, while it is being decoded, once the
    // cache dropped it and when the file cannot be read.
    QImage image() const;
    // The file could not be read: the tile shows the broken-image symbol.
    bool broken() const { return m_broken; }
    // The compliance checks the photo failed (widgets/compliance_mark.h), read when the tile
    // was made; the tile then carries the amber mark and names them in its tooltip.
    const QStringList& failedChecks() const { return m_failedChecks; }

    // The tile of the photo in the viewer: framed in the accent blue.
    void setHighlighted(bool highlighted);
    bool highlighted() const { return m_highlighted; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void decode();

    ThumbCache& m_cache;
    QString m_path;
    QString m_key;  // ThumbCache::keyOf the file when the tile was made
    bool m_decoding = false;
    bool m_broken = false;
    bool m_highlighted = false;
    QStringList m_failedChecks;
};

}  // namespace quorvel
