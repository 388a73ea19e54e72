/*
 * Turns the mesh and iris landmarks of one face into angles and ratios. The mesh runs first,
 * because its eye corners place the crops for the iris model. Head angles use the mesh's depth,
 * while mouth, eyes and gaze are measured in the picture plane, as ratios that do not depend on
 * the face's size.
 */
#include "compliance/face_analyser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel {

namespace {

constexpr double kDegrees = 180 / std::numbers::pi;

cv::Point2d flat(const cv::Point3d& p) {
    return {p.x, p.y};
}

double distance(cv::Point2d a, cv::Point2d b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

double eyeAspect(const EyePoints& eye) {
    const auto& c = eye.contour;
    // Lid gaps of 8 and 10 over a width of 30 give 18 / 60 = 0.30. Corners that coincide give 0,
    // which counts as a shut eye.
    const double width = distance(c[0], c[8]);
    if (width <= 0)
        return 0;
    return (distance(c[11], c[3]) + distance(c[13], c[5])) / (2 * width);
}

// The iris centre along the axis from the picture-left corner to the picture-right one, from
// the middle: −0.5 at the left corner, 0.5 at the right.
double irisOffset(const EyePoints& eye, cv::Point2d leftCorner, cv::Point2d rightCorner) {
    const cv::Point2d axis = rightCorner - leftCorner;
    const double length2 = axis.dot(axis);
    if (length2 <= 0)
        return 0;
    // Dividing by the squared length both projects onto the axis and scales by it: corners at x 0
    // and 40 with the iris at 24 give 4 * 40 / 1600 = 0.1.
    return (eye.iris[0] - (leftCorner + rightCorner) * 0.5).dot(axis) / length2;
}

}  // namespace

FaceAnalyser::FaceAnalyser(const QByteArray& meshBytes, const QByteArray& irisBytes,
                           OrtThreading threading)
    : m_mesh(meshBytes, threading), m_iris(irisBytes, threading) {}

FaceAnalyser FaceAnalyser::fromAssets(OrtThreading threading) {
    return FaceAnalyser(readModelFile(faceMeshModelPath()), readModelFile(irisModelPath()), threading);
}

FaceMeasures FaceAnalyser::measure(const cv::Mat& bgr, const DetectedFace& face) {
    FaceMeshPoints mesh = m_mesh.run(bgr, faceMeshRegion(face));
    const std::vector<cv::Point3d>& p = mesh.points;
    FaceMeasures m;
    m.presence = mesh.presence;

    // Runs from picture left to picture right on an upright face, so a level head reads a roll
    // near 0.
    const cv::Point3d eyeLine = p[mesh::kLeftEyeOuter] - p[mesh::kRightEyeOuter];
    m.roll = std::atan2(eyeLine.y, eyeLine.x) * kDegrees;
    // Depth is read in the face's own frame: turned back by the roll first.
    const double c = std::cos(-m.roll / kDegrees);
    const double s = std::sin(-m.roll / kDegrees);
    const auto level = [c, s](const cv::Point3d& v) {
        return cv::Point3d(c * v.x - s * v.y, s * v.x + c * v.y, v.z);
    };
    // Without the turn, a tilted head would shorten the x and y extents that yaw and pitch divide
    // by, and both would read too large.
    const cv::Point3d across = level(eyeLine);
    m.yaw = std::atan2(across.z, across.x) * kDegrees;
    const cv::Point3d down = level(p[mesh::kChin] - p[mesh::kForehead]);
    m.pitch = std::atan2(-down.z, down.y) * kDegrees;

    const double mouthWidth = distance(flat(p[mesh::kMouthRight]), flat(p[mesh::kMouthLeft]));
    m.mouthGap = mouthWidth > 0
                     ? distance(flat(p[mesh::kUpperInnerLip]), flat(p[mesh::kLowerInnerLip])) / mouthWidth
                     : 0;

    const cv::Point2d rightOuter = flat(p[mesh::kRightEyeOuter]);
    const cv::Point2d rightInner = flat(p[mesh::kRightEyeInner]);
    const cv::Point2d leftOuter = flat(p[mesh::kLeftEyeOuter]);
    const cv::Point2d leftInner = flat(p[mesh::kLeftEyeInner]);
    const std::array<EyePoints, 2> eyes = m_iris.run(
        bgr, {eyeRegion(rightOuter, rightInner, false), eyeRegion(leftOuter, leftInner, true)});
    m.eyeOpen = std::min(eyeAspect(eyes[0]), eyeAspect(eyes[1]));
    // The corners go in as picture left, then picture right, for both eyes: outer first for one,
    // inner first for the other. Swapping one pair would make the two offsets cancel.
    m.gaze = (irisOffset(eyes[0], rightOuter, rightInner) + irisOffset(eyes[1], leftInner, leftOuter)) / 2;
    // p refers to this vector, so the move has to follow the last read through p.
    m.mesh = std::move(mesh.points);
    return m;
}

}  // namespace quorvel
