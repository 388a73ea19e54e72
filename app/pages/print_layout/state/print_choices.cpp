#include "pages/print_layout/state/print_choices.h"

#include <QFuture>
#include <QtConcurrent>
#include <memory>

#include "core/ini_file.h"
#include "core/ini_update.h"

namespace quorvel {

namespace {

const QString kSection = QStringLiteral("print");
const QString kSpec = QStringLiteral("spec");
const QString kPaper = QStringLiteral("paper");
const QString kPreset = QStringLiteral("preset");
const QString kTicked = QStringLiteral("ticked");
// File names never hold a slash, on any system.
const QChar kNameSeparator = QLatin1Char('/');

}  // namespace

PrintChoices readPrintChoices(const QString& settingsFile) {
    const IniFile file = readIniFile(settingsFile);
    if (file.damaged)
        return {};
    const auto value = [&](const QString& key) { return file.values.value(kSection + QLatin1Char('/') + key); };
    return {value(kSpec), value(kPaper), value(kPreset),
            value(kTicked).split(kNameSeparator, Qt::SkipEmptyParts)};
}

bool writePrintChoices(const QString& settingsFile, const PrintChoices& choices) {
    QStringList ticked = choices.ticked;
    // A name with a line break cannot be kept on one line: that photo is not remembered.
    ticked.removeIf([](const QString& name) {
        return name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'));
    });
    return updateIniSection(settingsFile, kSection,
                            {{kSpec, choices.spec},
                             {kPaper, choices.paper},
                             {kPreset, choices.preset},
                             {kTicked, ticked.join(kNameSeparator)}});
}

std::function<void(PrintChoices)> printChoicesWriter(const QString& settingsFile) {
    auto last = std::make_shared<QFuture<void>>();
    return [settingsFile, last](PrintChoices choices) {
        const auto write = [settingsFile, choices] {
            try {
                writePrintChoices(settingsFile, choices);
            } catch (const std::exception&) {
                // Not remembered this time: the screen works the same.
            }
        };
        // The global pool is waited for when the application ends.
        *last = last->isValid() ? last->then(QtFuture::Launch::Async, write)
                                : QtConcurrent::run(write);
    };
}

}  // namespace quorvel
