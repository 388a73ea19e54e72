#pragma once
// Test videos that play the camera: a test portrait placed in a 1280 × 720 frame, and empty
// scenes between its appearances.
#include <QString>
#include <vector>

namespace quorvel::test {

// Writes an MJPG video at `fps` to `path`: for each entry of `scenes`, that many seconds of
// either the portrait (true) or the empty backdrop (false). The portrait stands on the frame's
// bottom edge, `portraitHeight` pixels tall (680: a student at the right distance). Returns
// false when the portrait cannot be read or the video cannot be written.
bool writePortraitVideo(const QString& path, const QString& portrait,
                        const std::vector<std::pair<bool, double>>& scenes, double fps = 30,
                        int portraitHeight = 680);

}  // namespace quorvel::test
