#pragma once
// The print layout screen, pushed over the capture screen: the title bar with its back arrow,
// then either the empty state (no photos yet) or the photo grid beside the settings panel;
// transient messages at its bottom. It owns its state object and disposes it when torn down.
#include <QWidget>

#include "pages/print_layout/state/print_layout_page_state.h"

class QStackedWidget;

namespace quorvel {

class PrintPhotoGrid;
class PrintSettingsPanel;

class PrintLayoutPage : public QWidget {
    Q_OBJECT
public:
    explicit PrintLayoutPage(PrintLayoutEnvironment environment = stationEnvironment(),
                             QWidget* parent = nullptr);

    // The station's own environment with its printers: the system's, at true size.
    static PrintLayoutEnvironment stationEnvironment();
    ~PrintLayoutPage() override;

    PrintLayoutPageState& state() { return *m_state; }
    PrintPhotoGrid* grid() const { return m_grid; }
    PrintSettingsPanel* settings() const { return m_settings; }
    bool showsEmpty() const;

private:
    static QWidget* buildEmpty();
    void showLayout();

    PrintLayoutPageState* m_state;
    QStackedWidget* m_body;
    QWidget* m_empty;
    QWidget* m_working;
    PrintPhotoGrid* m_grid;
    PrintSettingsPanel* m_settings;
};

}  // namespace quorvel
