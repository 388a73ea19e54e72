#include "pages/print_layout/state/compose_page.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "pages/print_layout/state/sheet_grid.h"
#include "core/file_bytes.h"
#include "imaging/image_codec.h"

namespace quorvel {

namespace {

const cv::Scalar kFrameColour(205, 205, 205);
constexpr int kSheetDpi = 300;

[[noreturn]] void unreadable(const QString& path) {
    throw std::runtime_error(
        (QStringLiteral("无法读取：") + QFileInfo(path).fileName()).toStdString());
}

// The decoded photo; one that cannot be read, is refused by its header (too large,
// incomplete) or does not decode fails the sheet with its name.
cv::Mat decodePhotoFile(const QString& path) {
    const std::optional<QByteArray> bytes = readFileBytes(path);
    if (!bytes)
        unreadable(path);
    try {
        return decodePicture(*bytes, cv::IMREAD_COLOR);
    } catch (const std::runtime_error&) {
        unreadable(path);
    }
}

}  // namespace

cv::Mat coverCrop(const cv::Mat& photo, int width, int height) {
    const double sx = double(width) / photo.cols;
    const double sy = double(height) / photo.rows;
    const double s = sx > sy ? sx : sy;
    const int rw = std::max(width, int(std::lround(photo.cols * s)));
    const int rh = std::max(height, int(std::lround(photo.rows * s)));
    // The window of the scaled photo, taken back into the photo's own pixels and cut there
    // first: only what lands in the cell is ever scaled, however long the photo's side.
    const int x = std::min(photo.cols - 1, int(std::floor(((rw - width) / 2) / s)));
    const int y = std::min(photo.rows - 1, int(std::floor(((rh - height) / 2) / s)));
    const int w = std::clamp(int(std::lround(width / s)), 1, photo.cols - x);
    const int h = std::clamp(int(std::lround(height / s)), 1, photo.rows - y);
    cv::Mat cell;
    cv::resize(photo(cv::Rect(x, y, w, h)), cell, cv::Size(width, height), 0, 0, cv::INTER_AREA);
    return cell;
}

QByteArray composePage(const QStringList& paths, const Paper& paper, const Spec& spec) {
    const SheetGrid grid = sheetGrid(paper, spec);
    cv::Mat canvas(grid.sheetHeight, grid.sheetWidth, CV_8UC3, cv::Scalar::all(255));
    const int n = std::min(int(paths.size()), grid.perPage());
    for (int i = 0; i < n; ++i) {
        const cv::Mat cell = coverCrop(decodePhotoFile(paths[i]), grid.cellWidth, grid.cellHeight);
        const QPoint corner = grid.cellOrigin(i);
        cell.copyTo(canvas(cv::Rect(corner.x(), corner.y(), grid.cellWidth, grid.cellHeight)));
    }
    // The frames come after all photos: each lies one pixel outside its cell, where a
    // neighbour's photo could not reach anyway, and marks where to cut.
    for (int i = 0; i < n; ++i) {
        const QPoint corner = grid.cellOrigin(i);
        cv::rectangle(canvas,
                      cv::Rect(corner.x() - 1, corner.y() - 1, grid.cellWidth + 2, grid.cellHeight + 2),
                      kFrameColour, 1, cv::LINE_AA, 0);
    }
    // The density lets any program print the sheet at its size.
    return withJfifDensity(encodeJpeg95(canvas), kSheetDpi);
}

QList<QByteArray> composeSheets(const QStringList& paths, const Paper& paper, const Spec& spec) {
    const int each = std::max(1, perPage(paper, spec));
    QList<QByteArray> sheets;
    for (qsizetype first = 0; first < paths.size(); first += each)
        sheets << composePage(paths.mid(first, each), paper, spec);
    return sheets;
}

}  // namespace quorvel
