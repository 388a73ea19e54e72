#pragma once
// The ID photo just saved, shown large for 2 s in the live view's top-right corner with its
// file name under it, so that the student and the operator see the result itself; a photo
// that failed a compliance check carries the amber mark and the failed checks in Chinese. It takes
// no clicks and lies beside the 7:9 box where there is room. UI thread only; the photo is
// decoded on the thread pool.
#include <QImage>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace quorvel {

class SavedPhotoOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownMs = 2000;

    explicit SavedPhotoOverlay(QWidget* parent = nullptr);

    // Shows the photo at `path` for kShownMs (a newer one replaces it and starts again).
    void showPhoto(const QString& path);
    const QString& path() const { return m_path; }
    const QImage& image() const { return m_image; }
    // The compliance checks the photo failed: shown with the amber mark across its foot.
    const QStringList& failedChecks() const { return m_failedChecks; }

    // Where it goes in a live view of `area` with the 7:9 box `box`: top right, as wide as
    // the room beside the box or 40 % of the box, whichever is more.
    static QRect placeIn(QSize area, const QRect& box);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_path;
    QString m_name;
    QImage m_image;
    QStringList m_failedChecks;
    QTimer m_hide;
};

}  // namespace quorvel
