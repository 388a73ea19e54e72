#pragma once
// A contact sheet for judging ID photos at a glance: one row per photo with the staged image,
// its matte and the finished ID photo side by side, each scaled to the ID photo's height, on
// a mid-grey ground so that white edges stand out.
#include <opencv2/core.hpp>
#include <vector>

namespace quorvel::tool {

struct ContactRow {
    cv::Mat source;  // B, G, R
    cv::Mat matte;   // one 8-bit channel, same size as source
    cv::Mat photo;   // B, G, R
};

// The sheet of the rows, top to bottom (B, G, R); an empty image for no rows.
cv::Mat contactSheet(const std::vector<ContactRow>& rows);

}  // namespace quorvel::tool
