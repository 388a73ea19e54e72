#pragma once
// Every limit the compliance checks use, in one table, with the figures behind it. The
// figures come from the test portraits and from fixtures made of them (eyes painted shut,
// a mouth opened, heads turned in the picture, one half of the face darkened, a second
// person pasted in, the photo blurred, darkened or burnt out); the model measures themselves
// are described in compliance/face_analyser.h.
namespace quorvel::limits {

// face: the detector's faces of similar size count as people. A face counts when it is at
// least this share of the largest face's width and scores at least kSimilarScore (the rule
// the live view has always used for "请单人拍摄"); the largest must be at least
// kMinFaceWidth pixels wide for the landmark models (their face crop is 192 px for 1.5 face
// widths: below 64 px the mesh upsamples by more than two).
inline constexpr double kSimilarWidth = 0.45;
inline constexpr double kSimilarScore = 0.6;
inline constexpr double kMinFaceWidth = 64;

// eyesOpen: the smaller eye aspect ratio of the two eyes (iris model lids). Open eyes of the
// three test portraits 0.19–0.36; the same eyes painted shut (skin from below moved over the
// eye, a lash line) 0.06–0.09; the model's own figures: open 0.19–0.39, painted over
// 0.05–0.19. 0.14 lies between the two groups of our fixtures.
inline constexpr double kEyeOpenAtLeast = 0.14;

// mouthClosed: inner-lip gap over mouth width (mesh 13/14 over 78/308). The closed mouth of
// the uniform portrait 0.02 (and 0.01–0.02 beside a second person); the two portraits that
// smile with their teeth shown 0.21 and 0.29; mouths painted open in the fixtures 0.14–0.46;
// the model's figures: closed 0.02–0.03, apart or teeth 0.14–0.58, one closed-lip smile 0.25
// (such a smile is told to close the mouth: a neutral expression is what the rules ask for).
inline constexpr double kMouthGapAtMost = 0.08;

// headPose, in degrees. Roll from the eye line is exact (the portraits turned by 20° in the
// picture read 17–23, by 5° 3–8); yaw from the depth of the eye corners reads 0.2–3.2 on the
// frontal portraits, 21.8 on the standing portrait whose head is turned aside (the model's
// figure: 53 on a side view); a picture merely distorted in perspective still reads 2.5; pitch from the forehead–chin
// line reads −2.5 and −3.4 on the two level portraits and −11.5 on the astronaut, who looks
// slightly down: kPitchLevel is the model's offset, taken off before the limit. Registration
// photos ask for a frontal head; 15° of yaw or pitch is plainly visible, 10° of roll too.
inline constexpr double kYawAtMost = 15;
inline constexpr double kRollAtMost = 10;
inline constexpr double kPitchAtMost = 15;
inline constexpr double kPitchLevel = -3;

// gaze: the iris centre's offset from the middle of the eye corners along their axis, both
// eyes averaged (±0.5 = at a corner). Gazes at the camera in the test portraits 0.02–0.08;
// irises painted at 80 % of the way to a corner 0.16–0.19 (the model pulls a painted iris
// back towards the middle).
inline constexpr double kGazeAtMost = 0.12;

// sharpness: variance of the Laplacian of the face region scaled to kSharpnessFaceWidth
// (so that a near and a far face compare). Sharp test faces 290–2400 (170 for one turned by
// 5°, resampled); blurred with σ = 0.8 % of the picture's width 5–17.
inline constexpr double kSharpnessFaceWidth = 200;
inline constexpr double kSharpAtLeast = 100;

// exposure: mean grey level of the inner face (between the outer eye corners, eye line to
// mouth). Test faces 144–178; darkened to a quarter 36–44; lifted ×2.5 235–252.
inline constexpr double kExposureAtLeast = 60;
inline constexpr double kExposureAtMost = 215;

// lighting: the darker half of the face over the brighter one (cheek and eye region, left of
// the nose against right of it). Test faces 0.84–0.94; one half darkened to 90 % 0.76–0.96,
// to 50 % 0.42–0.53.
inline constexpr double kLightingAtLeast = 0.70;

// background (finished photo): the share of the photo whose colour is farther than
// kBackgroundDistance (RGB distance) from the chosen background and that is not the person:
// not joined to the photo's bottom edge, or inside one of the two top corner squares
// (kBackgroundCorner of the width). The four test portraits as rendered 0.0000–0.0005; an
// object of 45 × 90 pixels left in 0.019, another person's head at the edge 0.038. 0.005 is
// about a 33 × 33 pixel blot.
inline constexpr double kBackgroundDistance = 40;
inline constexpr double kBackgroundAtMost = 0.005;
inline constexpr double kBackgroundCorner = 0.12;

// framing (finished photo): head height (top of the hair to the chin) and top margin, as
// shares of the photo's height; the check's value is the head height when that is out of its
// limits, else the margin. The four test portraits as rendered: margin 0.040–0.113, head within
// its limits (the uniform portrait's 0.73: shrunk to 60 % it reads 0.44); moved down by 110
// rows the margin reads 0.25, moved up by 40 (hair cut off) 0.00, down by 20 still 0.085.
// Registration rules ask for a head of about two thirds of the height below a small margin.
inline constexpr double kHeadAtLeast = 0.50;
inline constexpr double kHeadAtMost = 0.80;
inline constexpr double kTopMarginAtLeast = 0.02;
inline constexpr double kTopMarginAtMost = 0.20;

}  // namespace quorvel::limits
