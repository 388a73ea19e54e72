// quorvel export --preset NAME [--background COLOUR] [--size WxH] [--max-kb N] --out DIR
//                PHOTO... — writes saved ID photos to an export standard (xueji, 1cun, 2cun,
// xuexin, custom), each made again from its kept cut-out (PHOTO's folder/.quorvel/) on the
// background, or on white from the photo itself when it has none. Names and class folders
// come from the station's roster as in the station's export. One JSON line per photo: input,
// output, width, height, bytes, quality, cutout, error. Exits 1 when any failed, 2 on bad
// usage.
#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include "command.h"
#include "export/export_batch.h"
#include "export/export_naming.h"
#include "roster/roster_service.h"

namespace quorvel::tool {

namespace {

// These option objects serve twice: setUpExport registers them and runExport looks values up
// through them, so a flag's spelling lives in one place.
const QCommandLineOption kPreset(QStringLiteral("preset"),
                                 QStringLiteral("xueji, 1cun, 2cun, xuexin or custom."),
                                 QStringLiteral("NAME"));
const QCommandLineOption kBackground(
    QStringLiteral("background"),
    QStringLiteral("white, blue, red, lightblue, grey or #RRGGBB (the preset's first by default)."),
    QStringLiteral("COLOUR"));
const QCommandLineOption kSize(QStringLiteral("size"),
                               QStringLiteral("custom: width x height in pixels."),
                               QStringLiteral("WxH"));
const QCommandLineOption kMaxKb(QStringLiteral("max-kb"),
                                QStringLiteral("custom: largest file in KB."), QStringLiteral("N"));
const QCommandLineOption kOut(QStringLiteral("out"),
                              QStringLiteral("Folder for the exported photos."),
                              QStringLiteral("DIR"));

void setUpExport(QCommandLineParser& parser) {
    // The braced list copies each option, which is harmless because the parser matches an option
    // by its names, not by object identity. An option left out of this list would be rejected on
    // the command line.
    for (const QCommandLineOption& option : {kPreset, kBackground, kSize, kMaxKb, kOut})
        parser.addOption(option);
}

// Gives nothing unless the whole text is two numbers of one to four digits around x, X or ×.
// "358x441" becomes width 358, height 441; "0x441" fits the pattern but fails the test for at
// least 1. The four-digit cap also keeps toInt from overflowing.
std::optional<cv::Size> parseSize(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,4})[xX×](\\d{1,4})$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch() || m.captured(1).toInt() < 1 || m.captured(2).toInt() < 1)
        return std::nullopt;
    return cv::Size(m.captured(1).toInt(), m.captured(2).toInt());
}

// A failed photo's line has only input, output and error, so a reader must not expect width, bytes
// or the other keys there.
QJsonObject outcomeJson(const ExportOutcome& outcome) {
    if (!outcome.exported)
        return {{"input", outcome.target.photo},
                {"output", QJsonValue::Null},
                {"error", outcome.error}};
    const ExportedPhoto& e = *outcome.exported;
    return {{"input", outcome.target.photo}, {"output", e.output},       {"width", e.size.width},
            {"height", e.size.height},       {"bytes", e.bytes},         {"quality", e.quality},
            {"cutout", e.fromCutout},        {"error", QJsonValue::Null}};
}

// Every usage check comes before the roster is loaded and the export starts, so a mistyped option
// ends the run before any photo is handled.
int runExport(const QCommandLineParser& parser) {
    const QStringList photos = operands(parser);
    const ExportPreset* preset = presetById(parser.value(kPreset));
    if (!preset)
        return usageError(
            parser,
            QStringLiteral("quorvel export: --preset must be xueji, 1cun, 2cun, xuexin or custom"));
    if (!parser.isSet(kOut))
        return usageError(parser, QStringLiteral("quorvel export: --out DIR is missing"));
    if (photos.isEmpty())
        return usageError(parser, QStringLiteral("quorvel export: no photo given"));
    // An empty background list is what marks the custom preset; giving it a list would turn on the
    // restrictions below.
    const bool custom = preset->backgrounds.isEmpty();
    if (!custom && (parser.isSet(kSize) || parser.isSet(kMaxKb)))
        return usageError(
            parser, QStringLiteral("quorvel export: --size and --max-kb are for --preset custom"));

    // Starts from the preset's own values, which the options then override one by one. White
    // survives only for custom without --background.
    ExportSpec spec{preset->size, cv::Vec3b(255, 255, 255), preset->window, preset->minQuality,
                    preset->dpi};
    if (parser.isSet(kBackground)) {
        const std::optional<Background> chosen = backgroundByName(parser.value(kBackground));
        // Custom takes any colour that backgroundByName resolves; the other presets need a match
        // by id in their own list. An unresolved name fails for both.
        const bool allowed =
            chosen &&
            (custom || std::any_of(preset->backgrounds.begin(), preset->backgrounds.end(),
                                   [&](const Background& b) { return b.id == chosen->id; }));
        if (!allowed)
            return usageError(
                parser, QStringLiteral("quorvel export: background not offered by this preset"));
        spec.background = chosen->bgr;
    } else if (!custom) {
        // first() needs a non-empty list, which the !custom test guarantees.
        spec.background = preset->backgrounds.first().bgr;
    }
    // Only custom gets here with --size or --max-kb set, since other presets were turned away
    // above.
    if (parser.isSet(kSize)) {
        const std::optional<cv::Size> size = parseSize(parser.value(kSize));
        if (!size)
            return usageError(parser,
                              QStringLiteral("quorvel export: --size must be WxH, e.g. 358x441"));
        spec.size = *size;
    }
    if (parser.isSet(kMaxKb)) {
        bool ok = false;
        const int kb = parser.value(kMaxKb).toInt(&ok);
        if (!ok || kb < 1)
            return usageError(parser,
                              QStringLiteral("quorvel export: --max-kb must be a positive number"));
        // The limit is in units of 1024 bytes: 50 gives a window of 0 to 51200. Widening before
        // the multiplication matters, as an int would overflow from 2097152 KB up.
        spec.window = SizeWindow{0, qint64(kb) * 1024};
    }

    RosterService roster;
    // Blocks until the load has finished, because planExport needs the students on the next line.
    QCoro::waitFor(roster.load());
    const QList<ExportTarget> targets = planExport(photos, preset->naming, roster.students());
    int failed = 0;
    for (const ExportOutcome& outcome : exportAll(targets, spec, parser.value(kOut))) {
        failed += outcome.exported ? 0 : 1;
        printJsonLine(outcomeJson(outcome));
    }
    // The count is reduced to 0 or 1, so three failed photos still exit with 1 and never with the
    // 2 of bad usage.
    return failed ? 1 : 0;
}

// Stays below the options: objects in one source file are constructed in order of definition, so
// they exist before this one is built.
const Registration reg{"export", "--preset NAME [--background COLOUR] --out DIR PHOTO...",
                       "Writes saved ID photos to an export standard, one JSON line per photo.",
                       &setUpExport, &runExport};

}  // namespace

}  // namespace quorvel::tool
