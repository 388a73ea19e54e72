#pragma once
// The standards photos are exported to for the systems schools upload to: a size in pixels,
// the backgrounds allowed, a file-size window and a naming rule per preset.
#include <QList>
#include <QString>
#include <opencv2/core.hpp>
#include <optional>

namespace quorvel {

struct Background {
    QString id;     // "lightblue"; "#RRGGBB" for a colour of the operator's own
    QString label;  // "浅蓝"
    cv::Vec3b bgr;
};

// JPEG file sizes in bytes (1 KB = 1024 bytes).
struct SizeWindow {
    qint64 minBytes = 0;
    qint64 maxBytes = 0;
};

enum class ExportNaming {
    StudentIdElseSeqName,  // 学号, else the roster's 007_张三, else the saved name
    StudentId,             // 学号, else the saved name
    AsSaved,               // the photo's own file name
};

struct ExportPreset {
    QString id;     // "xueji", the command line's name
    QString label;  // "学籍 / 学生卡", the folder and dialog name
    cv::Size size;
    QList<Background> backgrounds;  // allowed, the first is the default; empty: any colour
    std::optional<SizeWindow> window;
    int minQuality = 1;  // the JPEG quality never goes below this
    ExportNaming naming = ExportNaming::AsSaved;
    int dpi = 300;  // the print resolution the standard's pixel size is meant for
};

// 学籍 / 学生卡, 一寸, 二寸, 学信网 / 毕业, and custom (size, colour and window set per export).
const QList<ExportPreset>& exportPresets();
const ExportPreset* presetById(const QString& id);

// White, blue, red, light blue and light grey: what every standard picks from.
const QList<Background>& namedBackgrounds();

// "white", "blue", "red", "lightblue", "grey" or "#RRGGBB"; nothing for anything else.
std::optional<Background> backgroundByName(const QString& name);

}  // namespace quorvel
