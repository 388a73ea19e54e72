#pragma once
// The station's modal dialog: a bold title, content, and a row of text buttons at the foot.
// Opened window-modal and awaited, so the event loop (and the camera loop under it) keeps
// running while it is up. UI thread only.
#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QString>

class QHBoxLayout;
class QVBoxLayout;

namespace quorvel {

class AppDialog : public QDialog {
    Q_OBJECT
public:
    AppDialog(QWidget* parent, const QString& title);

    void addContent(QWidget* content);
    // A text button that closes the dialog with `answer`; the last one added is the default.
    QPushButton* addButton(const QString& text, int answer);

    // Opens the dialog and waits until it is closed: the answer of the button pressed,
    // QDialog::Rejected for any other way of closing it. The dialog deletes itself then.
    QCoro::Task<int> ask();

    // A dialog with the content and one "确定" button, awaited.
    static QCoro::Task<> inform(QWidget* parent, const QString& title, QWidget* content);
    // A text label for dialog content, wrapped, in `pixelSize` type.
    static QWidget* textContent(const QString& text, int pixelSize, const QString& colour = {});

private:
    QVBoxLayout* m_content;
    QHBoxLayout* m_buttons;
};

}  // namespace quorvel
