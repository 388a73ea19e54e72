#pragma once
// Test videos that play the camera: test portraits placed in a camera frame (1280 × 720
// unless told otherwise), and empty scenes between their appearances.
#include <QString>
#include <QStringList>
#include <opencv2/core.hpp>
#include <vector>

namespace quorvel::test {

// The empty scene of the test videos: a wall with a soft gradient, which compresses well.
cv::Mat emptySeatBackdrop(cv::Size frameSize);

// Writes an MJPG video at `fps` to `path`: for each entry of `scenes`, that many seconds of
// either the portrait (true) or the empty backdrop (false). The portrait stands on the frame's
// bottom edge, `portraitHeight` pixels tall in a 720-row frame (680: a student at the right
// distance) and as much taller as `frameSize` has more rows. Returns false when the portrait
// cannot be read or the video cannot be written.
bool writePortraitVideo(const QString& path, const QString& portrait,
                        const std::vector<std::pair<bool, double>>& scenes, double fps = 30,
                        int portraitHeight = 680, cv::Size frameSize = {1280, 720});

// The same with several people: each scene shows portraits[index] for its seconds, or the
// empty backdrop for an index of -1.
bool writePortraitVideo(const QString& path, const QStringList& portraits,
                        const std::vector<std::pair<int, double>>& scenes, double fps = 30,
                        int portraitHeight = 680, cv::Size frameSize = {1280, 720});

}  // namespace quorvel::test
