#pragma once
// A face rectangle handed from the capture station to photo processing, in pixels of the image
// it belongs to (origin top-left). A plain value: copied, never shared.
namespace quorvel {

struct FaceBox {
    double x = 0;  // left edge
    double y = 0;  // top edge
    double w = 0;  // width
    double h = 0;  // height

    FaceBox scaled(double factor) const { return {x * factor, y * factor, w * factor, h * factor}; }
    bool operator==(const FaceBox&) const = default;
};

}  // namespace quorvel
