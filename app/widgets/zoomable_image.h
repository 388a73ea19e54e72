#pragma once
// A picture that can be looked at closely: it starts fitted to the widget, the wheel (or
// zoomIn/zoomOut) zooms about the pointer, a drag pans, a double click goes back to the fit.
// Never smaller than the fit, at most eight times the picture's own size. UI thread only.
#include <QImage>
#include <QPointF>
#include <QWidget>

namespace quorvel {

class ZoomableImage : public QWidget {
    Q_OBJECT
public:
    explicit ZoomableImage(QImage image, QWidget* parent = nullptr);

    // Picture pixels per widget pixel, and where the picture's top-left corner is drawn.
    double scale() const { return m_scale; }
    QPointF offset() const { return m_offset; }
    double fitScale() const;

    void zoomIn();
    void zoomOut();
    void fitToView();
    // Zooms by `factor` keeping the picture point under `anchor` (widget coordinates) there.
    void zoomAbout(double factor, QPointF anchor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Keeps the picture covering the widget where it is larger, centred where it is smaller.
    void keepInView();

    QImage m_image;
    double m_scale = 1;
    QPointF m_offset;
    bool m_fitted = true;  // follows the widget's size until zoomed or panned
    QPointF m_dragFrom;
};

}  // namespace quorvel
