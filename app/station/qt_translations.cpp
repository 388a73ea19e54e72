/*
 * Loads Qt's own Chinese texts from Qt's translation folder and installs them on the application
 * object, which must already exist.
 */
#include "station/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "core/boot_log.h"

namespace quorvel {

bool installQtTranslations() {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The application owns the translator, because installTranslator takes no ownership and the
    // object must outlive this function.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder)) {
        bootLog(QStringLiteral("Qt translations not found in ") + folder);
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace quorvel
