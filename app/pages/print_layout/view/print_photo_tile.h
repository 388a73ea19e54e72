#pragma once
// One photo of the print layout grid: the photo filling the tile's upper part (light grey
// when it cannot be shown) and its file name under it. A ticked tile has a thick frame in the
// primary colour and its name in bold primary; the accessible name is the file name and the
// tick is its checked state. The photo is decoded small and off the UI thread. UI thread only.
#include <QAbstractButton>
#include <QFontMetrics>
#include <QImage>
#include <QStringList>

namespace quorvel {

class PrintPhotoTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kDecodeWidth = 240;
    static constexpr int kNameHeight = 26;

    explicit PrintPhotoTile(QString path, QWidget* parent = nullptr);

    // The name as the tile shows it in `width` pixels: cut at its beginning when too long.
    static QString shownName(const QString& name, const QFontMetrics& metrics, int width);

    const QString& path() const { return m_path; }
    const QImage& image() const { return m_image; }
    // The compliance checks the photo failed; the tile then carries the amber mark.
    const QStringList& failedChecks() const { return m_failedChecks; }
    void setTicked(bool ticked);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The tick follows the state's selection only: a click asks, the state decides.
    void nextCheckState() override {}
    // A tick set from outside (a screen reader's Toggle action) asks too.
    void checkStateSet() override;

signals:
    // A tick was asked for other than by a click; clicked() is the other way of asking.
    void tickAsked();

private:
    bool m_showingTick = false;  // setTicked() is showing the state's answer
    QString m_path;
    QString m_name;
    QImage m_image;
    QStringList m_failedChecks;
};

}  // namespace quorvel
