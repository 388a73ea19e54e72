#pragma once
// Saved ID photos for the print layout tests and benchmark: 413 × 531 JPEG files on white
// with a solid coloured figure in the middle, as photo storage writes them.
#include <QString>
#include <QStringList>
#include <opencv2/core.hpp>

#include "photo/photo_render.h"

namespace quorvel::test {

constexpr int kIdPhotoWidth = 413;
constexpr int kIdPhotoHeight = 531;

// Writes the photo to path: white, with a filled ellipse of `colour` (B, G, R) covering the
// middle (a third of the width around the centre is always inside it). False when it could
// not be written.
bool writeIdPhoto(const QString& path, const cv::Scalar& colour);

// `count` photos in folder named 证件照_<index>.jpg, with colours that differ from photo to
// photo (idPhotoColour(i)). Their paths in index order.
QStringList writeIdPhotos(const QString& folder, int count);
cv::Scalar idPhotoColour(int index);

// A textured person (head and shoulders) before a green wall (40, 160, 60 in B, G, R), with
// its exact matte; with the face box of the head when asked.
PhotoStage paintedStage(bool withFace);

// A photo as the station saves it, rendered from paintedStage(true): the JPEG at `path` and,
// unless told otherwise, its cut-out (any older one of that name removed). Returns the path.
QString writeSavedPhoto(const QString& path, bool keepTheCutout = true);

// The largest channel difference of the four corner pixels from the colour (B, G, R).
int cornerDistance(const cv::Mat& image, const cv::Vec3b& colour);

// True when the two colours differ by at most `tolerance` in every channel.
bool near(const cv::Vec3b& pixel, const cv::Scalar& colour, int tolerance = 24);

}  // namespace quorvel::test
