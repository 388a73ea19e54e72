#pragma once
// The engine behind the embedding interface: the toolkit's application started for a host,
// with the host's arguments, and the registrars of the native plug-ins. One per process,
// on the host's main thread, which becomes the UI thread.
#include <QApplication>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "embedding/quorvel_embedding.h"
#include "station/station_claim.h"
#include "station/station_services.h"

namespace quorvel {

class EmbeddedView;

// What a plug-in registers itself with: its name and the engine's view once there is one.
struct PluginRegistrar {
    std::string pluginName;
    EmbeddedView* view = nullptr;
};

class EmbeddedEngine {
public:
    // Starts the application for the project; nullptr when one runs already.
    static std::unique_ptr<EmbeddedEngine> create(const QvEngineProject& project);
    ~EmbeddedEngine();

    // The data paths as given by the host (relative to the executable's folder).
    const QString& assetsPath() const { return m_assetsPath; }
    const QString& modulePath() const { return m_modulePath; }

    // The registrar of one plug-in, made on first ask and owned by the engine.
    PluginRegistrar* registrar(const char* pluginName);

    // The view, set by the view controller that owns this engine.
    EmbeddedView* view() const { return m_view; }
    void setView(EmbeddedView* view);

    // Installed fonts were added or removed: text is laid out again with the new set.
    void reloadSystemFonts();

    // The station's services, made with the application and let go before it.
    StationServices& services() const { return *m_services; }

private:
    EmbeddedEngine() = default;

    QString m_assetsPath;
    QString m_modulePath;
    // QApplication keeps pointers into argc and argv for its whole life.
    std::vector<std::string> m_arguments;
    std::vector<char*> m_argv;
    int m_argc = 0;
    std::unique_ptr<QApplication> m_application;
    std::unique_ptr<StationServices> m_services;
    // After the application: goes before it.
    std::unique_ptr<StationClaim> m_claim;
    std::map<std::string, PluginRegistrar> m_registrars;
    EmbeddedView* m_view = nullptr;
};

}  // namespace quorvel
