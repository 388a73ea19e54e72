#pragma once
// The landmark models together on one face: the 468-point mesh on the detector's face region,
// then both eyes on crops placed by the mesh's eye corners. What the checks read comes out as
// plain numbers (FaceMeasures) with the mesh points they were taken from.
//
// Measures:
// - roll: the angle of the line between the outer eye corners (33 → 263), degrees;
// - yaw: how far that line leans in depth (its z against its x), degrees;
// - pitch: how far the forehead–chin line (10 → 152) leans in depth, degrees, positive when
//   the chin comes forward (the head raised), before the model's offset is taken off;
// - mouthGap: inner-lip gap (13–14) over mouth width (78–308);
// - eyeOpen: the smaller eye aspect ratio (|c11−c3| + |c13−c5|) / (2 |c0−c8|) of the two eyes;
// - gaze: the iris centre's offset from the middle of the eye corners along their axis, both
//   eyes averaged, positive towards the picture's right (±0.5 = at a corner).
//
// Threading: created on any thread, used by one thread at a time. Move-only.
#include <QByteArray>
#include <opencv2/core.hpp>
#include <vector>

#include "inference/face_mesh.h"
#include "inference/iris_landmark.h"
#include "models/detected_face.h"

namespace quorvel {

struct FaceMeasures {
    double roll = 0;
    double yaw = 0;
    double pitch = 0;
    double mouthGap = 0;
    double eyeOpen = 0;
    double gaze = 0;
    double presence = 0;               // the mesh model's face probability
    std::vector<cv::Point3d> mesh;     // the 468 points, picture pixels
};

class FaceAnalyser {
public:
    // Sessions over the two models' bytes. Throws Ort::Exception when ONNX Runtime rejects
    // them.
    FaceAnalyser(const QByteArray& meshBytes, const QByteArray& irisBytes,
                 OrtThreading threading = OrtThreading::Shared);
    // The shipped models (face_mesh_468.onnx, iris_landmark.onnx); throws as readModelFile()
    // and the constructor do.
    static FaceAnalyser fromAssets(OrtThreading threading = OrtThreading::Shared);

    // Measures the face of an 8-bit B, G, R picture that the detector found. ONNX Runtime's
    // errors propagate.
    FaceMeasures measure(const cv::Mat& bgr, const DetectedFace& face);

private:
    FaceMesh m_mesh;
    IrisLandmark m_iris;
};

}  // namespace quorvel
