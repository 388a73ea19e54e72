#pragma once
// The first half of making an ID photo: from an encoded photo to the staged image and its
// matte (decode, EXIF orientation, size limit, brightening, matting). The
// second half is render() (photo/photo_render.h).
//
// Threads: synchronous functions without state of their own, safe on any thread (the station
// runs prepareStage through QtConcurrent and waits; the matting service serialises its model
// runs). The status callback is called on the thread that runs prepareStage, before each long
// step; a caller on another thread posts the text on to its own. Failures are exceptions
// whose what() is the operator's text.
#include <QByteArray>
#include <QString>
#include <functional>
#include <opencv2/core.hpp>
#include <optional>

#include "models/face_box.h"
#include "models/photo_stage.h"

namespace quorvel {

class MattingService;

using StatusCallback = std::function<void(const QString&)>;

// Stages a B, G, R image of its own with the given matting service: limited in size, brightened
// when dark, matted. `face` is in the image's pixels; the stage carries it in the staged
// image's pixels, or none when it was absent or implausible. Reports "检测光线并优化…" and
// "AI 抠图中（本地推理）…"; matting failures propagate unchanged.
PhotoStage stageImage(MattingService& matting, cv::Mat image, std::optional<FaceBox> face,
                      const StatusCallback& status);

// Stages an encoded photo (JPEG, PNG, … as OpenCV reads them) with the given matting service.
// `face` is in the photo's pixels; the stage carries it in the staged image's pixels, or none
// when it was absent or implausible. Reports "读取照片…", "检测光线并优化…",
// "AI 抠图中（本地推理）…" and "暂存处理结果…". Throws std::runtime_error("无法读取该图片，
// 请换一张") for bytes that do not decode; matting and encoding failures propagate unchanged.
PhotoStage prepareStage(MattingService& matting, const QByteArray& photo,
                        std::optional<FaceBox> face, const StatusCallback& status);

// Decodes a photo as B, G, R and turns it upright by its EXIF orientation (once: OpenCV's
// own turning is switched off). Throws std::runtime_error("无法读取该图片，请换一张").
cv::Mat decodeOriented(const QByteArray& photo);

// The face box if it lies inside the image (up to 20 pixels beyond the right and bottom
// edges), otherwise none.
std::optional<FaceBox> plausibleFace(const std::optional<FaceBox>& face, cv::Size image);

// The size limitSize() gives an image of `image` size.
cv::Size stagedSize(cv::Size image);

// Shrinks an image whose longer side exceeds 1280 to 1280 (INTER_AREA) and returns the face
// box scaled with it.
std::optional<FaceBox> limitSize(cv::Mat& image, const std::optional<FaceBox>& face);

}  // namespace quorvel
