/*
 * Holds the built-in backgrounds and presets as tables built on first use and kept until the
 * program ends. The presets take their colours from the background table by id, and lookups scan
 * the tables in order. Background lookup also accepts a hex colour that is in no table.
 */
#include "export/export_presets.h"

#include <QRegularExpression>

namespace quorvel {

namespace {

// Takes red, green, blue but stores OpenCV's blue, green, red order: (67, 142, 219) becomes
// Vec3b(219, 142, 67).
Background rgb(const char* id, const char* label, int r, int g, int b) {
    return {QString::fromLatin1(id), QString::fromUtf8(label),
            cv::Vec3b(uchar(b), uchar(g), uchar(r))};
}

// The id must be one that backgroundByName accepts, as the optional is dereferenced unchecked.
Background named(const char* id) {
    return *backgroundByName(QString::fromLatin1(id));
}

constexpr qint64 kKb = 1024;

}  // namespace

const QList<Background>& namedBackgrounds() {
    static const QList<Background> all{
        rgb("white", "白色", 255, 255, 255), rgb("blue", "蓝色", 67, 142, 219),
        rgb("red", "红色", 255, 0, 0),       rgb("lightblue", "浅蓝", 100, 197, 255),
        rgb("grey", "浅灰", 240, 240, 240),
    };
    return all;
}

std::optional<Background> backgroundByName(const QString& name) {
    for (const Background& b : namedBackgrounds())
        if (b.id == name)
            return b;
    static const QRegularExpression hex(
        QStringLiteral("^#([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})$"));
    const QRegularExpressionMatch m = hex.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    const auto part = [&](int i) { return uchar(m.captured(i).toInt(nullptr, 16)); };
    // The captures run red, green, blue, hence the reversed parts: "#ff8000" gives id "#FF8000"
    // and bgr (0, 128, 255).
    return Background{name.toUpper(), name.toUpper(), cv::Vec3b(part(3), part(2), part(1))};
}

const QList<ExportPreset>& exportPresets() {
    // At 350 dpi the first entry prints 358 / 350 × 25.4 ≈ 26 mm wide; entries that leave dpi out
    // use 300.
    static const QList<ExportPreset> presets{
        {QStringLiteral("xueji"),
         QStringLiteral("学籍 / 学生卡"),
         cv::Size(358, 441),
         {named("white"), named("lightblue")},
         SizeWindow{0, 60 * kKb},
         1,
         ExportNaming::StudentIdElseSeqName,
         350},  // 26 × 32 mm
        {QStringLiteral("1cun"),
         QStringLiteral("一寸"),
         cv::Size(295, 413),
         {named("white"), named("blue"), named("red")},
         std::nullopt,
         1,
         ExportNaming::AsSaved},
        {QStringLiteral("2cun"),
         QStringLiteral("二寸"),
         cv::Size(413, 579),
         {named("white"), named("blue"), named("red")},
         std::nullopt,
         1,
         ExportNaming::AsSaved},
        {QStringLiteral("xuexin"),
         QStringLiteral("学信网 / 毕业"),
         cv::Size(480, 640),
         {named("lightblue"), named("white"), named("grey")},
         SizeWindow{20 * kKb, 40 * kKb},
         60,
         ExportNaming::StudentId},
        {QStringLiteral("custom"),
         QStringLiteral("自定义"),
         cv::Size(413, 531),
         {},
         std::nullopt,
         1,
         ExportNaming::AsSaved},
    };
    return presets;
}

// The pointer refers into the static list, so callers may keep it but must not delete it; an
// unknown id gives null.
const ExportPreset* presetById(const QString& id) {
    for (const ExportPreset& p : exportPresets())
        if (p.id == id)
            return &p;
    return nullptr;
}

}  // namespace quorvel
