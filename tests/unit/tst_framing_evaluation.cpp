// The framing rules of one detector answer, at their boundaries.
#include "capture_fakes.h"
#include "pages/capture/state/framing_evaluation.h"
#include "sandbox.h"

using namespace quorvel;

namespace {
// Runs framingReasons on made-up detector answers in a 500 × 643 frame and compares the list of
// reasons, order included. The rows start from a face that passes, then alter the box, the eyes,
// the brightness or the sharpness so that a single rule is crossed or just met. A closing row
// breaks several rules at once to fix the order of the reasons. sameReasons is checked separately
// on short lists.
constexpr int W = 500;
constexpr int H = 643;

DetectedFace withEyes(DetectedFace f, QPointF left, QPointF right) {
    f.landmarks[0] = left;
    f.landmarks[1] = right;
    // The third landmark follows the eyes, midway between them, so moving them does not by itself
    // make the face look turned.
    f.landmarks[2] = QPointF((left.x() + right.x()) / 2, left.y() + 30);
    return f;
}
}  // namespace

// Lets the vector travel in a QVariant, as test table columns do; the macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(std::vector<DetectedFace>)

class TestFramingEvaluation : public QObject {
    Q_OBJECT
private slots:
    void reasons_data();
    void reasons();
    void sameReasonsComparesInOrder();
};

void TestFramingEvaluation::reasons_data() {
    QTest::addColumn<std::vector<DetectedFace>>("faces");
    QTest::addColumn<double>("brightness");
    QTest::addColumn<double>("sharpness");
    QTest::addColumn<QStringList>("expected");

    const DetectedFace ok = test::passingFace(W, H);
    const auto one = [](DetectedFace f) { return std::vector<DetectedFace>{f}; };
    // The box stays centred and the eyes scale with it, so the width is what varies. A ratio of
    // 0.62 gives w = 310, x = 95 and eyes at x = 188 and 312.
    const auto widthRatio = [&](double ratio) {
        DetectedFace f = ok;
        f.w = ratio * W;
        f.x = (W - f.w) / 2;
        return withEyes(f, QPointF(f.x + 0.3 * f.w, 300), QPointF(f.x + 0.7 * f.w, 300));
    };
    const auto shifted = [&](double dx, double dy) {
        DetectedFace f = ok;
        f.x += dx;
        f.y += dy;
        // The landmarks move with the box; left behind, they would no longer fit the face and
        // could add other reasons.
        for (QPointF& p : f.landmarks)
            p += QPointF(dx, dy);
        return f;
    };

    QTest::newRow("passing face") << one(ok) << 120.0 << 200.0 << QStringList();
    // The brightness and sharpness here would count as dark and blurred, yet the missing face is
    // the one reason expected.
    QTest::newRow("no face") << std::vector<DetectedFace>{} << 10.0 << 1.0 << QStringList{reason::kNoFace};
    QTest::newRow("brightness 50 and 235 pass") << one(ok) << 50.0 << 200.0 << QStringList();
    QTest::newRow("brightness 235") << one(ok) << 235.0 << 200.0 << QStringList();
    QTest::newRow("brightness 49.9") << one(ok) << 49.9 << 200.0 << QStringList{reason::kDark};
    QTest::newRow("brightness 235.1") << one(ok) << 235.1 << 200.0 << QStringList{reason::kBright};
    // Comparisons with NaN are false, so an unknown brightness is neither too dark nor too bright.
    QTest::newRow("brightness NaN") << one(ok) << std::nan("") << 200.0 << QStringList();
    QTest::newRow("width 0.62") << one(widthRatio(0.62)) << 120.0 << 200.0 << QStringList();
    QTest::newRow("width 0.18") << one(widthRatio(0.18)) << 120.0 << 200.0 << QStringList();
    QTest::newRow("width 0.63") << one(widthRatio(0.63)) << 120.0 << 200.0 << QStringList{reason::kNear};
    QTest::newRow("width 0.17") << one(widthRatio(0.17)) << 120.0 << 200.0 << QStringList{reason::kFar};

    // One face is altered from row to row. Each row stores its own copy, so the order of these
    // assignments matters, but later ones leave earlier rows alone.
    DetectedFace second = ok;
    second.w = 0.5 * ok.w;
    second.score = 0.7;
    QTest::newRow("second face half as wide, 0.7") << std::vector{ok, second} << 120.0 << 200.0
                                                   << QStringList{reason::kSeveral};
    second.score = 0.5;
    QTest::newRow("second face weak") << std::vector{ok, second} << 120.0 << 200.0 << QStringList();
    second.score = 0.7;
    second.w = 0.4 * ok.w;
    QTest::newRow("second face small") << std::vector{ok, second} << 120.0 << 200.0 << QStringList();

    QTest::newRow("head high") << one(shifted(0, -120)) << 120.0 << 200.0 << QStringList{reason::kHigh};
    QTest::newRow("head low") << one(shifted(0, 100)) << 120.0 << 200.0 << QStringList{reason::kLow};
    QTest::newRow("face right of centre") << one(shifted(80, 0)) << 120.0 << 200.0 << QStringList{reason::kRight};
    QTest::newRow("face left of centre") << one(shifted(-80, 0)) << 120.0 << 200.0 << QStringList{reason::kLeft};
    QTest::newRow("blurred") << one(ok) << 120.0 << 49.0 << QStringList{reason::kBlurred};
    QTest::newRow("blurred just below the limit") << one(ok) << 120.0 << 149.9 << QStringList{reason::kBlurred};
    QTest::newRow("sharp at the limit") << one(ok) << 120.0 << 150.0 << QStringList();

    const DetectedFace tilted = withEyes(ok, QPointF(200, 300), QPointF(300, 330));  // ~16.7°
    QTest::newRow("tilted head") << one(tilted) << 120.0 << 200.0 << QStringList{reason::kTilted};
    // Both eyes share one point, so there is no eye distance to divide by; the expected answer is
    // turned, without tilted.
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
    QCOMPARE(framingReasons(faces, W, H, brightness, sharpness), expected);
}

void TestFramingEvaluation::sameReasonsComparesInOrder() {
    QVERIFY(sameReasons({}, {}));
    QVERIFY(sameReasons({"a", "b"}, {"a", "b"}));
    // The same reasons in another order count as different, and so does a list that is merely the
    // beginning of the other.
    QVERIFY(!sameReasons({"a", "b"}, {"b", "a"}));
    QVERIFY(!sameReasons({"a"}, {"a", "b"}));
}

QUORVEL_TEST_GUILESS_MAIN(TestFramingEvaluation)
#include "tst_framing_evaluation.moc"
