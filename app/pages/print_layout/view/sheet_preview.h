#pragma once
// The print layout screen's preview area: a white box with rounded corners and a thin frame
// showing, in this order, the spinner with "正在排版…" while composing, the error in red, the
// composed sheet scaled to fit, or the hint to tick photos. Follows the state's preview value.
// When the ticked photos need several sheets, a row under the sheet shows "第 1/5 张" between
// "‹ 上一张" and "下一张 ›", which step through them.
#include <QImage>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace quorvel {

class PrintLayoutPageState;

class SheetPreview : public QWidget {
    Q_OBJECT
public:
    enum class Shows { Progress, Error, Sheet, Hint };

    explicit SheetPreview(PrintLayoutPageState& state, QWidget* parent = nullptr);

    Shows shows() const { return m_shows; }
    const QImage& sheet() const { return m_sheetImage; }
    QWidget* sheetSteps() const { return m_steps; }
    QLabel* sheetLine() const { return m_sheetLine; }
    QPushButton* previousSheetButton() const { return m_previous; }
    QPushButton* nextSheetButton() const { return m_next; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showState();

    PrintLayoutPageState& m_state;
    Shows m_shows = Shows::Hint;
    QStackedLayout* m_pages;
    QWidget* m_progress;
    QLabel* m_error;
    QWidget* m_sheetPage;
    QLabel* m_hint;
    QWidget* m_steps;
    QPushButton* m_previous;
    QLabel* m_sheetLine;
    QPushButton* m_next;
    QImage m_sheetImage;
    QByteArray m_shownBytes;
};

}  // namespace quorvel
