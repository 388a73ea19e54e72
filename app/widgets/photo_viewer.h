#pragma once
// The capture screen's viewer for one photo of the strip: on black, the photo scaled to fit
// (a broken-image symbol when it cannot be read), a "返回实时画面" button in the top left
// corner, the screen's further actions beside it, the checks the photo failed (in amber) and
// the file name at the bottom. The
// button and a click anywhere else both go back to the live view. UI thread only; the photo
// is decoded on the thread pool.
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace quorvel {

class PhotoViewer : public QWidget {
    Q_OBJECT
public:
    // onBack runs from the event loop (so it may delete the viewer).
    PhotoViewer(QString path, std::function<void()> onBack, QWidget* parent = nullptr);

    const QString& path() const { return m_path; }
    // The decoded photo; null while it is being decoded and when the file cannot be read.
    const QImage& image() const { return m_image; }
    bool broken() const { return m_broken; }

    // One more button beside "返回实时画面"; a click runs onClick from the event loop (so it
    // may delete the viewer).
    QPushButton* addButton(const QIcon& icon, const QString& text, std::function<void()> onClick);

    // The part of a path after its last '\' or '/'.
    static QString fileNameOf(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void goBack();

    QString m_path;
    std::function<void()> m_onBack;
    QHBoxLayout* m_actions;
    QImage m_image;
    bool m_broken = false;
    bool m_pressed = false;
};

}  // namespace quorvel
