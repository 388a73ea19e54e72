#pragma once
// The print layout screen, pushed over the capture screen: the title bar with its back arrow,
// then either the empty state (no photos yet) or the photo grid, under its "全选" and "全不选"
// buttons, beside the settings panel;
// transient messages at its bottom. It owns its state object and disposes it when torn down.
#include <QPointer>
#include <QWidget>

#include "pages/print_layout/state/print_layout_page_state.h"

class QPushButton;
class QStackedWidget;

class QVBoxLayout;

namespace quorvel {

class NoticeBanner;

class PrintPhotoGrid;
class PrintSettingsPanel;
class WindowManager;

class PrintLayoutPage : public QWidget {
    Q_OBJECT
public:
    // The window manager outlives the screen.
    PrintLayoutPage(PrintLayoutEnvironment environment, WindowManager& windows, QWidget* parent = nullptr);

    // The station's environment (PrintLayoutEnvironment::station) with its printers: the
    // system's, at true size.
    static PrintLayoutEnvironment stationEnvironment(PrintLayoutEnvironment environment);
    ~PrintLayoutPage() override;

    PrintLayoutPageState& state() { return *m_state; }
    PrintPhotoGrid* grid() const { return m_grid; }
    PrintSettingsPanel* settings() const { return m_settings; }
    QPushButton* selectAllButton() const { return m_selectAll; }
    QPushButton* selectNoneButton() const { return m_selectNone; }
    bool showsEmpty() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static QWidget* buildEmpty();
    void showLayout();
    void showPrintResult(const QString& text);

    PrintLayoutPageState* m_state;
    QStackedWidget* m_body;
    QWidget* m_empty;
    QWidget* m_working;
    PrintPhotoGrid* m_grid;
    PrintSettingsPanel* m_settings;
    QPushButton* m_selectAll;
    QPushButton* m_selectNone;
    QVBoxLayout* m_printResults;              // under the title bar
    QPointer<NoticeBanner> m_printResult;     // the last print's result until it is closed
};

}  // namespace quorvel
