#pragma once
// The two records photo processing hands back: the staged photo between prepareStage and
// render, and the finished ID photo. Immutable values; the byte arrays and images are
// implicitly shared. The stage stays in memory: it lives only until render reads it, and
// nobody keeps it (a caller that wants a file encodes it there).
#include <QByteArray>
#include <opencv2/core.hpp>
#include <optional>

#include "models/compliance_report.h"
#include "models/face_box.h"

namespace quorvel {

struct PhotoStage {
    cv::Mat image;  // staged colour image, 8 bits per channel, three channels (B, G, R)
    cv::Mat alpha;  // person matte, one 8-bit channel, same size; 0 background, 255 person
    std::optional<FaceBox> face;  // in pixels of the staged image; none when absent or implausible
};

struct RenderResult {
    QByteArray jpeg;       // the finished ID photo: 413 × 531, quality 95
    QByteArray cutoutPng;  // its cut-out, kept beside it (photo/photo_cutout.h)
    // The finished photo's compliance checks, kept beside it too; none until it was checked.
    std::optional<ComplianceReport> compliance = std::nullopt;
};

}  // namespace quorvel
