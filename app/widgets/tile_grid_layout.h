#pragma once
// A layout of equal tiles in rows: as many columns as fit tiles at most `maxTileWidth` wide,
// the tiles stretched to share the width, each `1 / aspect` times as tall as it is wide.
#include <QLayout>
#include <QList>

namespace quorvel {

class TileGridLayout : public QLayout {
public:
    TileGridLayout(int maxTileWidth, int spacing, double aspect, int margin);
    ~TileGridLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

    // Columns and tile size for a layout `width` wide (margins included).
    int columnsFor(int width) const;
    QSize tileFor(int width) const;

private:
    QList<QLayoutItem*> m_items;
    int m_maxTileWidth;
    int m_spacing;
    double m_aspect;
    int m_margin;
};

}  // namespace quorvel
