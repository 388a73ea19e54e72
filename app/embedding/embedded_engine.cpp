#include "embedding/embedded_engine.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QWidget>

#include "embedding/embedded_view.h"
#include "station/station_claim.h"
#include "station/station_start.h"
#include "core/boot_log.h"

namespace quorvel {

namespace {

QString fromWide(const wchar_t* text) { return text ? QString::fromWCharArray(text) : QString(); }

}  // namespace

std::unique_ptr<EmbeddedEngine> EmbeddedEngine::create(const QvEngineProject& project) {
    if (QCoreApplication::instance())
        return nullptr;
    bootLog(QStringLiteral("main start"));
    std::unique_ptr<EmbeddedEngine> engine(new EmbeddedEngine);
    engine->m_assetsPath = QDir::fromNativeSeparators(fromWide(project.assetsPath));
    engine->m_modulePath = QDir::fromNativeSeparators(fromWide(project.modulePath));

    // The toolkit's plug-ins travel beside the module.
    const QString moduleFolder = QFileInfo(engine->m_modulePath).path();
    if (!moduleFolder.isEmpty())
        QCoreApplication::addLibraryPath(moduleFolder + QStringLiteral("/plugins"));

    // The application's argv: the module as program name, then the host's arguments.
    engine->m_arguments.push_back(engine->m_modulePath.toStdString());
    for (int i = 0; i < project.argumentCount; ++i)
        engine->m_arguments.emplace_back(project.arguments[i] ? project.arguments[i] : "");
    for (std::string& argument : engine->m_arguments)
        engine->m_argv.push_back(argument.data());
    engine->m_argv.push_back(nullptr);
    engine->m_argc = static_cast<int>(engine->m_arguments.size());
    engine->m_application = std::make_unique<QApplication>(engine->m_argc, engine->m_argv.data());
    nameApplication();
    // A second station on this user profile gives no engine: the host ends.
    engine->m_claim = StationClaim::take();
    if (!engine->m_claim)
        return nullptr;
    engine->m_services = std::make_unique<StationServices>();
    return engine;
}

EmbeddedEngine::~EmbeddedEngine() {
    if (m_application && m_claim)
        finishStation(*m_services);
    m_services.reset();
}

PluginRegistrar* EmbeddedEngine::registrar(const char* pluginName) {
    // Map nodes stay put, so pointers returned earlier remain valid as more plug-ins are added.
    PluginRegistrar& registrar = m_registrars[pluginName ? pluginName : ""];
    registrar.pluginName = pluginName ? pluginName : "";
    registrar.view = m_view;
    return &registrar;
}

void EmbeddedEngine::setView(EmbeddedView* view) {
    m_view = view;
    for (auto& [name, registrar] : m_registrars)
        registrar.view = view;
}

void EmbeddedEngine::reloadSystemFonts() {
    // The font database follows the system on its own; every widget lays its text out again.
    QEvent change(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(m_application.get(), &change);
    for (QWidget* widget : QApplication::allWidgets()) {
        QEvent fontChange(QEvent::FontChange);
        QCoreApplication::sendEvent(widget, &fontChange);
    }
}

}  // namespace quorvel
