#pragma once
// One tile of the capture screen's strip of newest photos: the photo filling a 3:4 tile with
// rounded corners, a broken-image symbol when the file cannot be read. UI thread only; the
// photo is decoded on the thread pool, small (240 pixels wide), never at full size.
#include <QAbstractButton>
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

namespace quorvel {

class ThumbTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kDecodeWidth = 240;

    // A click runs onTap, from the event loop (so it may rebuild the strip).
    ThumbTile(QString path, std::function<void()> onTap, QWidget* parent = nullptr);

    const QString& path() const { return m_path; }
    // The decoded photo; null while it is being decoded and when the file cannot be read.
    const QImage& image() const { return m_image; }
    // The file could not be read: the tile shows the broken-image symbol.
    bool broken() const { return m_broken; }

    // The tile of the photo in the viewer: framed in the accent blue.
    void setHighlighted(bool highlighted);
    bool highlighted() const { return m_highlighted; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_path;
    QImage m_image;
    bool m_broken = false;
    bool m_highlighted = false;
};

}  // namespace quorvel
