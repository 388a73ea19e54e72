#pragma once
// One face found by the detector, in pixels of the frame that was analysed (origin top-left,
// x to the right, y down). Built once by the detector and copied as a whole from then on.
#include <QPointF>
#include <array>

namespace quorvel {

struct DetectedFace {
    double x = 0;      // left edge of the box
    double y = 0;      // top edge of the box
    double w = 0;      // box width
    double h = 0;      // box height
    double score = 0;  // logistic of the model's raw score: never below 0.5 for a returned face

    // In the model's keypoint order: 0 and 1 the eyes (0 on the image's left for a frontal
    // face), 2 the nose tip, 3 and 4 the mouth corners (carried along, unused).
    std::array<QPointF, 5> landmarks{};

    // How far the nose sits from the eyes' midpoint, in eye distances (0 for a frontal face;
    // above 0.5 the head is turned). 99 when the eyes share one x.
    double yawRatio() const;

    // The same face in the picture mirrored left to right (an image `imageWidth` wide): the
    // box and the points flipped, the eyes and the mouth corners swapped so that 0 stays on
    // the image's left.
    DetectedFace mirrored(double imageWidth) const;
};

}  // namespace quorvel
