#pragma once
// The stage of a captured frame (photo/capture_frame.h): the eye line is measured on a thread of
// its own while the unlevelled crop is brightened and matted, and image, matte and face box are
// then turned together when the eye line is tilted. The levelling's detector and the matting
// model thus run side by side instead of one after the other.
//
// Threads: synchronous; uses one thread beside the caller's while it runs. The status callback
// runs on the calling thread. Failures are exceptions whose what() is the operator's text.
#include "models/photo_stage.h"
#include "photo/capture_frame.h"
#include "photo/stage_preparation.h"

namespace quorvel {

class MattingService;

// Levels a stage made from `captured` (its image perhaps shrunk by staging) when `tiltDegrees`
// needs it (needsLevelling): image and matte are turned by the tilt about the centre of the
// captured face (INTER_LINEAR, same size, the uncovered corners filled by mirroring the
// picture's border into them, so hair or shoulders that reach the edge go on into the corner
// instead of ending at a wedge the matte would follow as a straight cut), and the face box
// becomes Levelling::turned of it (none when it then leaves the picture: plausibleFace).
// Returns whether it turned; a stage without a face is never turned.
bool levelStage(PhotoStage& stage, const CapturedFrame& captured, double tiltDegrees);

// Stages a captured frame: capturedTilt(captured, find) beside stageImage() of its crop, then
// levelStage ("端正构图…" when it turns), then "暂存处理结果…". A failure while measuring or
// turning is swallowed: the unlevelled stage is still a good photo.
PhotoStage stageCapturedFrame(MattingService& matting, const CapturedFrame& captured, const FaceFinder& find,
                              const StatusCallback& status);

}  // namespace quorvel
