#include "pages/print_layout/state/compose_page.h"

#include <QFileInfo>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "pages/print_layout/state/sheet_grid.h"
#include "core/file_bytes.h"
#include "imaging/image_codec.h"

namespace quorvel {

namespace {

const cv::Scalar kFrameColour(205, 205, 205);

// The decoded photo, or an empty image when it is refused (too large, incomplete) or does
// not decode.
cv::Mat decodePhotoBytes(const QByteArray& bytes) {
    try {
        return decodePicture(bytes, cv::IMREAD_COLOR);
    } catch (const std::runtime_error&) {
        return {};
    }
}

}  // namespace

cv::Mat coverCrop(const cv::Mat& photo, int width, int height) {
    const double sx = double(width) / photo.cols;
    const double sy = double(height) / photo.rows;
    const double s = sx > sy ? sx : sy;
    const int rw = std::max(width, int(std::lround(photo.cols * s)));
    const int rh = std::max(height, int(std::lround(photo.rows * s)));
    cv::Mat scaled;
    cv::resize(photo, scaled, cv::Size(rw, rh), 0, 0, cv::INTER_AREA);
    const cv::Rect window((rw - width) / 2, (rh - height) / 2, width, height);
    return scaled(window).clone();
}

QByteArray composePage(const QStringList& paths, const Paper& paper, const Spec& spec) {
    const SheetGrid grid = sheetGrid(paper, spec);
    cv::Mat canvas(grid.sheetHeight, grid.sheetWidth, CV_8UC3, cv::Scalar::all(255));
    const int n = std::min(int(paths.size()), grid.perPage());
    for (int i = 0; i < n; ++i) {
        cv::Mat cell;
        {
            const std::optional<QByteArray> bytes = readFileBytes(paths[i]);
            if (!bytes)
                throw std::runtime_error(
                    QStringLiteral("无法读取照片 %1").arg(QFileInfo(paths[i]).fileName()).toStdString());
            const cv::Mat decoded = decodePhotoBytes(*bytes);
            if (!decoded.empty())
                cell = coverCrop(decoded, grid.cellWidth, grid.cellHeight);
        }
        if (!cell.empty()) {
            const QPoint corner = grid.cellOrigin(i);
            cell.copyTo(canvas(cv::Rect(corner.x(), corner.y(), grid.cellWidth, grid.cellHeight)));
        }
    }
    // The frames come after all photos: each lies one pixel outside its cell, where a
    // neighbour's photo could not reach anyway, and marks where to cut.
    for (int i = 0; i < n; ++i) {
        const QPoint corner = grid.cellOrigin(i);
        cv::rectangle(canvas,
                      cv::Rect(corner.x() - 1, corner.y() - 1, grid.cellWidth + 2, grid.cellHeight + 2),
                      kFrameColour, 1, cv::LINE_AA, 0);
    }
    return encodeJpeg95(canvas);
}

}  // namespace quorvel
