// The framing rules of one detector answer, at their boundaries.
#include "capture_fakes.h"
#include "pages/capture/state/framing_evaluation.h"
#include "sandbox.h"

using namespace quorvel;

namespace {
// Starts from a face that passes, changes one property per row and compares the whole list that
// framingReasons returns, so an extra or misplaced reason fails as much as a missing one. Faces
// are given in pixels of a frame this wide and H high, which the ratios in the tables refer to.
// The later tests hold the framing still and vary the preview side, or the optional face checks
// whose reasons follow those of the framing rules.
constexpr int W = 500;
constexpr int H = 643;

// Takes the face by value, so the caller's stays as it was. The third landmark is put midway
// between the eyes, 30 px below the left one, so moving the eyes does not leave it off centre and
// set off another rule.
DetectedFace withEyes(DetectedFace f, QPointF left, QPointF right) {
    f.landmarks[0] = left;
    f.landmarks[1] = right;
    f.landmarks[2] = QPointF((left.x() + right.x()) / 2, left.y() + 30);
    return f;
}
}  // namespace

// Lets the test tables carry the vector as a column. It has to stand at global scope and before
// the first addColumn that uses the type.
Q_DECLARE_METATYPE(std::vector<DetectedFace>)

class TestFramingEvaluation : public QObject {
    Q_OBJECT
private slots:
    void reasons_data();
    void reasons();
    void leftAndRightAsTheStudentSees_data();
    void leftAndRightAsTheStudentSees();
    void sameReasonsComparesInOrder();
    void faceChecksAddTheirReasons_data();
    void faceChecksAddTheirReasons();
};

void TestFramingEvaluation::reasons_data() {
    QTest::addColumn<std::vector<DetectedFace>>("faces");
    QTest::addColumn<double>("brightness");
    QTest::addColumn<double>("sharpness");
    QTest::addColumn<QStringList>("expected");

    const DetectedFace ok = test::passingFace(W, H);
    const auto one = [](DetectedFace f) { return std::vector<DetectedFace>{f}; };
    // Resizes the face about the middle of the frame and moves the eyes with it, so that only the
    // width rule can answer. Ratio 0.62 gives a width of 310 px, x = 95 and eyes at 188 and 312,
    // still centred on 250.
    const auto widthRatio = [&](double ratio) {
        DetectedFace f = ok;
        f.w = ratio * W;
        f.x = (W - f.w) / 2;
        return withEyes(f, QPointF(f.x + 0.3 * f.w, 300), QPointF(f.x + 0.7 * f.w, 300));
    };
    // Box and landmarks move together, so the head keeps its pose and only its place changes.
    const auto shifted = [&](double dx, double dy) {
        DetectedFace f = ok;
        f.x += dx;
        f.y += dy;
        for (QPointF& p : f.landmarks)
            p += QPointF(dx, dy);
        return f;
    };

    QTest::newRow("passing face") << one(ok) << 120.0 << 200.0 << QStringList();
    // Brightness 10 and sharpness 1 would each give a reason of their own, but without a face that
    // is the only thing said.
    QTest::newRow("no face") << std::vector<DetectedFace>{} << 10.0 << 1.0 << QStringList{reason::kNoFace};
    QTest::newRow("brightness 50 and 235 pass") << one(ok) << 50.0 << 200.0 << QStringList();
    QTest::newRow("brightness 235") << one(ok) << 235.0 << 200.0 << QStringList();
    // Both limits belong to the accepted range: 50.0 and 235.0 pass above, 49.9 and 235.1 do not.
    QTest::newRow("brightness 49.9") << one(ok) << 49.9 << 200.0 << QStringList{reason::kDark};
    QTest::newRow("brightness 235.1") << one(ok) << 235.1 << 200.0 << QStringList{reason::kBright};
    // NaN is neither below the lower limit nor above the upper one, so a brightness that could not
    // be measured gives no reason.
    QTest::newRow("brightness NaN") << one(ok) << std::nan("") << 200.0 << QStringList();
    QTest::newRow("width 0.62") << one(widthRatio(0.62)) << 120.0 << 200.0 << QStringList();
    QTest::newRow("width 0.18") << one(widthRatio(0.18)) << 120.0 << 200.0 << QStringList();
    QTest::newRow("width 0.63") << one(widthRatio(0.63)) << 120.0 << 200.0 << QStringList{reason::kNear};
    QTest::newRow("width 0.17") << one(widthRatio(0.17)) << 120.0 << 200.0 << QStringList{reason::kFar};

    // A second face counts only if it is both wide and certain enough. At half the width and score
    // 0.7 it does; the next rows lower first the score and then the width, and either is enough to
    // have it ignored.
    DetectedFace second = ok;
    second.w = 0.5 * ok.w;
    second.score = 0.7;
    QTest::newRow("second face half as wide, 0.7") << std::vector{ok, second} << 120.0 << 200.0
                                                   << QStringList{reason::kSeveral};
    second.score = 0.5;
    QTest::newRow("second face weak") << std::vector{ok, second} << 120.0 << 200.0 << QStringList();
    // The score goes back up so that the width alone decides the next row.
    second.score = 0.7;
    // The face keeps this width for the row on the order of reasons below, where it must not add
    // kSeveral.
    second.w = 0.4 * ok.w;
    QTest::newRow("second face small") << std::vector{ok, second} << 120.0 << 200.0 << QStringList();

    // y grows downwards, so a negative shift moves the head up.
    QTest::newRow("head high") << one(shifted(0, -120)) << 120.0 << 200.0 << QStringList{reason::kHigh};
    QTest::newRow("head low") << one(shifted(0, 100)) << 120.0 << 200.0 << QStringList{reason::kLow};
    // 80 px is 0.16 of the width, just past the margin of 0.15.
    QTest::newRow("face right of centre") << one(shifted(80, 0)) << 120.0 << 200.0 << QStringList{reason::kRight};
    QTest::newRow("face left of centre") << one(shifted(-80, 0)) << 120.0 << 200.0 << QStringList{reason::kLeft};
    QTest::newRow("blurred") << one(ok) << 120.0 << 49.0 << QStringList{reason::kBlurred};
    QTest::newRow("blurred just below the limit") << one(ok) << 120.0 << 149.9 << QStringList{reason::kBlurred};
    // The limit itself passes; 149.9 in the row above does not.
    QTest::newRow("sharp at the limit") << one(ok) << 120.0 << 150.0 << QStringList();

    const DetectedFace tilted = withEyes(ok, QPointF(200, 300), QPointF(300, 330));  // ~16.7°
    QTest::newRow("tilted head") << one(tilted) << 120.0 << 200.0 << QStringList{reason::kTilted};
    // The eyes coincide, so their distance is 0 and a ratio taken over it would have no usable
    // value. This must still end in kTurned and nothing else.
    const DetectedFace sameX = withEyes(ok, QPointF(250, 300), QPointF(250, 300));
    QTest::newRow("eyes at the same x") << one(sameX) << 120.0 << 200.0 << QStringList{reason::kTurned};

    // Several at once come in table order.
    QTest::newRow("order of reasons") << std::vector{shifted(80, -120), second} << 20.0 << 10.0
                                      << QStringList{reason::kDark, reason::kHigh, reason::kRight,
                                                     reason::kBlurred};
}

void TestFramingEvaluation::reasons() {
    QFETCH(std::vector<DetectedFace>, faces);
    QFETCH(double, brightness);
    QFETCH(double, sharpness);
    QFETCH(QStringList, expected);
    QCOMPARE(framingReasons(faces, W, H, brightness, sharpness, PreviewSide::AsCamera), expected);
}

void TestFramingEvaluation::leftAndRightAsTheStudentSees_data() {
    QTest::addColumn<double>("dx");  // the face's shift in the camera's picture
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<QStringList>("expected");
    // 0.15 of the width is 75 px: inside it nobody is asked to move.
    QTest::newRow("camera's right, as the camera") << 80.0 << false << QStringList{reason::kRight};
    // The same shift as in the row above gives the opposite side, because a mirrored preview shows
    // the face on the student's other side.
    QTest::newRow("camera's right, mirrored") << 80.0 << true << QStringList{reason::kLeft};
    QTest::newRow("camera's left, as the camera") << -80.0 << false << QStringList{reason::kLeft};
    QTest::newRow("camera's left, mirrored") << -80.0 << true << QStringList{reason::kRight};
    // 70 / 500 = 0.14 stays inside the margin in either view.
    QTest::newRow("within the margin, mirrored") << 70.0 << true << QStringList();
    QTest::newRow("within the margin, as the camera") << -70.0 << false << QStringList();
}

void TestFramingEvaluation::leftAndRightAsTheStudentSees() {
    QFETCH(double, dx);
    QFETCH(bool, mirrored);
    QFETCH(QStringList, expected);
    DetectedFace f = test::passingFace(W, H);
    f.x += dx;
    // Only x moves, for the landmarks as for the box, so the pose stays valid and no rule but the
    // sideways one can fire.
    for (QPointF& p : f.landmarks) p.rx() += dx;
    QCOMPARE(framingReasons({f}, W, H, 120, 200,
                            mirrored ? PreviewSide::Mirrored : PreviewSide::AsCamera),
             expected);
}

void TestFramingEvaluation::sameReasonsComparesInOrder() {
    QVERIFY(sameReasons({}, {}));
    QVERIFY(sameReasons({"a", "b"}, {"a", "b"}));
    QVERIFY(!sameReasons({"a", "b"}, {"b", "a"}));
    // The shorter list is a prefix of the longer one; comparing only the shared entries would call
    // them the same.
    QVERIFY(!sameReasons({"a"}, {"a", "b"}));
}

// The face checks of a well framed face: each failed one adds its reason after the framing
// rules' (none of which fire here); the pitch says which way the head goes.
void TestFramingEvaluation::faceChecksAddTheirReasons_data() {
    QTest::addColumn<QStringList>("failing");
    QTest::addColumn<double>("pitch");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all pass") << QStringList() << 0.0 << QStringList();
    QTest::newRow("eyes closed") << QStringList{"eyesOpen"} << 0.0 << QStringList{reason::kEyesClosed};
    QTest::newRow("mouth open") << QStringList{"mouthClosed"} << 0.0 << QStringList{reason::kMouthOpen};
    QTest::newRow("looking aside") << QStringList{"gaze"} << 0.0 << QStringList{QStringLiteral("请正视镜头")};
    // A positive pitch means a raised chin and asks for it to be lowered; a negative one asks for
    // the opposite. The verdict says that the pose failed, the sign which way to correct it.
    QTest::newRow("chin raised") << QStringList{"headPose"} << 20.0 << QStringList{QStringLiteral("请低头")};
    QTest::newRow("chin lowered") << QStringList{"headPose"} << -20.0 << QStringList{QStringLiteral("请抬头")};
    // A pose failing on yaw or roll alone: the detector's own rules speak for those.
    QTest::newRow("pose failing, pitch within") << QStringList{"headPose"} << 5.0 << QStringList();
    QTest::newRow("uneven light") << QStringList{"lighting"} << 0.0 << QStringList{QStringLiteral("面部光线不均匀")};
    // The failing names are given in another order than the expected reasons, which shows that the
    // order does not come from this list.
    QTest::newRow("eyes, mouth and light, in order")
        << QStringList{"lighting", "mouthClosed", "eyesOpen"} << 0.0
        << QStringList{QStringLiteral("请睁开眼睛"), QStringLiteral("请闭上嘴巴"), QStringLiteral("面部光线不均匀")};
    // Checks the live view has no words for (sharpness has the blur rule) add nothing.
    QTest::newRow("exposure, sharpness") << QStringList{"exposure", "sharpness"} << 0.0 << QStringList();
}

void TestFramingEvaluation::faceChecksAddTheirReasons() {
    QFETCH(QStringList, failing);
    QFETCH(double, pitch);
    QFETCH(QStringList, expected);
    LiveChecks checks;
    checks.pitch = pitch;
    // The report always holds all eight checks, passing unless named in the row. Value and limit
    // are 0 throughout, so the reasons can rest only on the verdicts and the pitch.
    for (const char* name : {"face", "eyesOpen", "mouthClosed", "headPose", "gaze", "sharpness", "exposure", "lighting"})
        checks.report.checks << ComplianceCheck{name, !failing.contains(QLatin1String(name)), 0, 0};
    // The passing face, brightness 120 and sharpness 200 keep the framing rules silent, so
    // whatever is returned comes from the checks.
    QCOMPARE(framingReasons({test::passingFace(W, H)}, W, H, 120, 200, PreviewSide::AsCamera, checks), expected);
}

QUORVEL_TEST_GUILESS_MAIN(TestFramingEvaluation)
#include "tst_framing_evaluation.moc"
