#pragma once
// A photo file made into an ID photo the way the station does it after its trigger: 7:9
// crop around the face, the station's face detector on the analysis image (at most 500 pixels wide), the
// face scaled to the crop, levelling beside staging (stageCapturedFrame) and render. Used by
// `quorvel idphoto`.
//
// Threads: synchronous. Calls may run on several threads at once when each has a detector of
// its own; the matting service is shared (its models take one inference at a time).
#include <QByteArray>
#include <optional>

#include "models/face_box.h"
#include "models/photo_stage.h"

namespace quorvel {

class FaceDetector;
class MattingService;

// Milliseconds each step took; the steps not reached stay 0.
struct IdPhotoTimings {
    double decode = 0;  // decoding and EXIF orientation
    double detect = 0;  // 7:9 crop, analysis image and face detection
    double frame = 0;   // the crop with its face (cropCapturedFrame)
    double stage = 0;   // levelling beside staging (stageCapturedFrame)
    double render = 0;  // render
};

struct IdPhotoRun {
    IdPhotoTimings ms;
    std::optional<FaceBox> face;  // the face, levelled with the photo, in the 7:9 crop's pixels
    PhotoStage stage;             // the staged image and matte; empty until staging finished
    RenderResult photo;           // empty until the run finished
};

inline constexpr const char* kNoFaceText = "未检测到人脸，请换一张";
inline constexpr const char* kSeveralPeopleText = "画面中有多人";

// Who may be in the picture: anyone (the face chosen is the widest; the station's own rule),
// or one person alone (`quorvel idphoto`, where nobody chose a face).
enum class People { Any, One };

// Runs the steps on an encoded photo. `run` is filled as the steps finish, so that a caller
// that catches the exception still has the timings and face of the steps before it. Throws
// std::runtime_error("无法读取该图片，请换一张") for bytes that do not decode, kNoFaceText when
// the detector finds no face in the whole picture, with People::One kSeveralPeopleText when
// it finds more than one person (faces of similar size: compliance/face_checks.h); failures of
// the later steps
// propagate unchanged. The 7:9 cut is placed on the face (cropGuideRectAround).
void makeIdPhoto(const QByteArray& photo, FaceDetector& detector, MattingService& matting,
                 IdPhotoRun& run, People people = People::Any);

}  // namespace quorvel
