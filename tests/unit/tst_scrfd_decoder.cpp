// SCRFD input and output tensors, decoded from synthetic outputs painted in the test.
#include <QtTest>
#include <cmath>
#include <limits>
#include <opencv2/imgproc.hpp>

#include "sandbox.h"
#include "inference/scrfd_decoder.h"

using namespace quorvel;

namespace {

// Checks how a picture becomes the detector's input tensor and how raw outputs become faces.
// SyntheticOutputs keeps score, box and landmark buffers for strides 8, 16 and 32; a test places
// an anchor in them, wraps them with values() and passes the tensors to decodeScrfdOutputs, so the
// expected face can be worked out by hand. The tensors refer to those buffers, so the object must
// outlive the decoding and its vectors must not be resized meanwhile. The other tests call
// scrfdInput, strideFromAnchors, yawRatio and nms directly.
constexpr int kAnchorsPerCell = 2;

// The nine outputs of a detector with two anchors per cell, every anchor rejected (raw score
// −10) until a test places one.
class SyntheticOutputs {
public:
    // Flat arrays with one row per anchor: anchor i has its score at i, its four box distances
    // from 4·i and its ten landmark numbers from 10·i.
    struct Level {
        int stride;
        std::vector<float> scores, boxes, landmarks;
    };

    SyntheticOutputs() {
        for (int stride : {8, 16, 32}) {
            const std::size_t n = rows(stride);
            // The unplaced anchors have boxes two strides wide and high, so it is the score of −10
            // that keeps them out of the results.
            levels.push_back({stride, std::vector<float>(n, -10.0f),
                              std::vector<float>(4 * n, 1.0f), std::vector<float>(10 * n, 0.0f)});
        }
    }

    // With an input side of 448, stride 8 has 56 × 56 cells and so 6272 rows, stride 16 has 1568
    // and stride 32 has 392.
    static std::size_t rows(int stride) {
        const std::size_t cells = std::size_t(kScrfdInputSize / stride);
        return cells * cells * kAnchorsPerCell;
    }

    // A stride other than 8 or 16 ends up at the stride-32 level; there is no check.
    Level& level(int stride) { return levels[stride == 8 ? 0 : stride == 16 ? 1 : 2]; }

    // Sets anchor m of cell (row, col): raw score, box distances and landmark offsets (in
    // strides). Returns the anchor's row index.
    std::size_t place(int stride, int row, int col, int m, float raw, std::array<float, 4> box,
                      std::array<float, 10> points = {}) {
        Level& l = level(stride);
        const std::size_t cells = std::size_t(kScrfdInputSize / stride);
        // Cells run row by row and the anchors of one cell lie side by side. Stride 32, row 13,
        // column 13, anchor 1 gives 2·(14·13 + 13) + 1 = 391, the last of 392 rows.
        const std::size_t i =
            kAnchorsPerCell * (cells * std::size_t(row) + std::size_t(col)) + std::size_t(m);
        l.scores[i] = raw;
        std::copy(box.begin(), box.end(), l.boxes.begin() + std::ptrdiff_t(4 * i));
        std::copy(points.begin(), points.end(), l.landmarks.begin() + std::ptrdiff_t(10 * i));
        return i;
    }

    // Tensors over the level buffers (which must outlive them), in the order the shipped
    // model does not use: landmarks, boxes, scores, strides from 32 down.
    std::vector<FloatTensor> values(bool batch) {
        // The unusual order makes the decoder tell outputs apart by their shape: the last
        // dimension gives the kind and the row count the stride.
        std::vector<FloatTensor> out;
        for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
            out.push_back(tensor(it->landmarks, 10, batch));
            out.push_back(tensor(it->boxes, 4, batch));
            out.push_back(tensor(it->scores, 1, batch));
        }
        return out;
    }

    // The row count is the buffer length divided by the row width, so the width must divide the
    // length. The batch form only puts a 1 in front of the same data.
    static FloatTensor tensor(std::vector<float>& data, std::int64_t last, bool batch) {
        const std::int64_t n = std::int64_t(data.size()) / last;
        std::vector<std::int64_t> shape =
            batch ? std::vector<std::int64_t>{1, n, last} : std::vector<std::int64_t>{n, last};
        return FloatTensor(floatTensorOver(data, shape));
    }

    std::vector<Level> levels;
};

// The landmarks keep their defaults, which is enough for nms, where boxes and scores are what the
// rows vary.
DetectedFace box(double x, double y, double w, double h, double score) {
    DetectedFace face;
    face.x = x;
    face.y = y;
    face.w = w;
    face.h = h;
    face.score = score;
    return face;
}

QList<double> scoresOf(const std::vector<DetectedFace>& faces) {
    QList<double> scores;
    for (const DetectedFace& face : faces) scores.append(face.score);
    return scores;
}

void compareFaces(const std::vector<DetectedFace>& actual,
                  const std::vector<DetectedFace>& expected) {
    // The size is compared first because a failed QCOMPARE leaves this helper, which keeps the
    // loop from indexing past the shorter list.
    QCOMPARE(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        QCOMPARE(actual[i].x, expected[i].x);
        QCOMPARE(actual[i].y, expected[i].y);
        QCOMPARE(actual[i].w, expected[i].w);
        QCOMPARE(actual[i].h, expected[i].h);
        QCOMPARE(actual[i].score, expected[i].score);
        for (std::size_t j = 0; j < 5; ++j)
            QCOMPARE(actual[i].landmarks[j], expected[i].landmarks[j]);
    }
}

}  // namespace

using Faces = std::vector<DetectedFace>;
// Makes the list known to Qt's meta-type system so that a test table can carry it in a column. The
// declaration has to stand outside any class.
Q_DECLARE_METATYPE(Faces)

class TestScrfdDecoder : public QObject {
    Q_OBJECT

private slots:
    // The ratio is the nose's distance from the midpoint of the eyes, divided by the distance
    // between the eyes: for 100, 140 and 130 that is 10 / 40 = 0.25. Eyes nearer than 1e-6 give
    // the fixed value 99 instead of a division by almost zero.
    void yawRatio_data() {
        QTest::addColumn<double>("eye0");
        QTest::addColumn<double>("eye1");
        QTest::addColumn<double>("nose");
        QTest::addColumn<double>("expected");
        QTest::newRow("eyes at one x") << 120.0 << 120.0 << 130.0 << 99.0;
        QTest::newRow("eyes closer than 1e-6") << 120.0 << 120.0000005 << 120.0 << 99.0;
        QTest::newRow("nose a quarter off") << 100.0 << 140.0 << 130.0 << 0.25;
        QTest::newRow("eyes in the other order") << 140.0 << 100.0 << 130.0 << 0.25;
        QTest::newRow("nose left of both eyes") << 100.0 << 140.0 << 80.0 << 1.0;
        QTest::newRow("frontal") << 100.0 << 140.0 << 120.0 << 0.0;
    }
    void yawRatio() {
        QFETCH(double, eye0);
        QFETCH(double, eye1);
        QFETCH(double, nose);
        QFETCH(double, expected);
        DetectedFace face;
        // The eyes differ in height, yet the expected ratios follow from the x values alone; the
        // last two points have no influence.
        face.landmarks = {QPointF(eye0, 50), QPointF(eye1, 52), QPointF(nose, 70), QPointF(105, 90),
                          QPointF(135, 90)};
        QCOMPARE(face.yawRatio(), expected);
    }

    // The stride is 448 divided by the square root of half the rows, rounded. A result other than
    // 8, 16 or 32, or a row count that is not positive, falls back to 8.
    void strideFromAnchors_data() {
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<int>("stride");
        QTest::newRow("6272") << qint64(6272) << 8;
        QTest::newRow("1568") << qint64(1568) << 16;
        QTest::newRow("392") << qint64(392) << 32;
        // Half of 784 is 392, with a root of about 19.8, and 448 / 19.8 is about 22.6. The rounded
        // 23 lies nearer to 16 but still gives 8, so the rounded value must match a stride
        // exactly.
        QTest::newRow("one anchor per cell at 16 rounds to 23") << qint64(784) << 8;
        QTest::newRow("1600 rounds to 16") << qint64(1600) << 16;
        QTest::newRow("no rows") << qint64(0) << 8;
        QTest::newRow("negative") << qint64(-4) << 8;
    }
    void strideFromAnchors() {
        QFETCH(qint64, rows);
        QFETCH(int, stride);
        // The namespace is needed because inside this class the bare name means the test slot; nms
        // below has the same clash.
        QCOMPARE(quorvel::strideFromAnchors(rows), stride);
    }

    // Three colour bands on a 3:1 frame: the stretch has no border, the planes are R, G, B
    // and every value is (pixel − 127.5) / 128.
    void inputIsStretchedPlanarRgb() {
        // Each band is about 149 columns wide after the stretch to 448. OpenCV colours are in the
        // order blue, green, red, so (0, 0, 255) is red.
        cv::Mat frame(300, 900, CV_8UC3);
        frame.colRange(0, 300).setTo(cv::Scalar(0, 0, 255));    // red
        frame.colRange(300, 600).setTo(cv::Scalar(0, 255, 0));  // green
        frame.colRange(600, 900).setTo(cv::Scalar(200, 0, 0));  // blue 200
        const cv::Mat before = frame.clone();
        const std::vector<float> input = scrfdInput(frame);
        // The caller's frame must come out unchanged, so conversion may not work in place.
        QCOMPARE(cv::norm(frame, before, cv::NORM_INF), 0.0);

        const int side = kScrfdInputSize;
        QCOMPARE(input.size(), std::size_t(3 * side * side));
        const auto at = [&](int plane, int y, int x) {
            return input[std::size_t(plane * side * side + y * side + x)];
        };
        const float low = -127.5f / 128, high = 127.5f / 128, blue = (200 - 127.5f) / 128;
        // Columns 70, 224 and 447 lie well away from the seams at about 149 and 299, where
        // interpolation mixes two colours. The first and last rows would show a border if the
        // frame were padded instead of stretched.
        for (int y : {0, 200, side - 1}) {
            QCOMPARE(at(0, y, 70), high);
            QCOMPARE(at(1, y, 70), low);
            QCOMPARE(at(2, y, 70), low);
            QCOMPARE(at(0, y, 224), low);
            QCOMPARE(at(1, y, 224), high);
            QCOMPARE(at(2, y, 224), low);
            QCOMPARE(at(0, y, side - 1), low);
            QCOMPARE(at(1, y, side - 1), low);
            QCOMPARE(at(2, y, side - 1), blue);
        }
    }

    // The whole tensor against a pixel-by-pixel reading of OpenCV's bilinear resize.
    void inputMatchesBilinearReference() {
        // Neither side is 448, so both directions need interpolation, and the three channels carry
        // different patterns so that swapped planes would show.
        cv::Mat frame(643, 500, CV_8UC3);
        for (int y = 0; y < frame.rows; ++y)
            for (int x = 0; x < frame.cols; ++x)
                frame.at<cv::Vec3b>(y, x) =
                    cv::Vec3b(uchar(x % 256), uchar(y % 256), uchar((x * 7 + y * 3) % 256));
        const std::vector<float> input = scrfdInput(frame);
        cv::Mat resized;
        // The resize works on bytes, before the values are shifted and scaled; resizing floats
        // afterwards would give unrounded values and fail the exact comparison.
        cv::resize(frame, resized, cv::Size(kScrfdInputSize, kScrfdInputSize), 0, 0,
                   cv::INTER_LINEAR);
        const std::size_t plane = std::size_t(kScrfdInputSize) * kScrfdInputSize;
        int mismatches = 0;
        for (int y = 0; y < kScrfdInputSize; ++y)
            for (int x = 0; x < kScrfdInputSize; ++x) {
                const cv::Vec3b bgr = resized.at<cv::Vec3b>(y, x);
                const std::size_t i = std::size_t(y) * kScrfdInputSize + std::size_t(x);
                // Plane 0 is red, which OpenCV stores last, hence 2 − c. Mismatches are counted
                // because a QCOMPARE for each of the 602,112 values would be needlessly slow.
                for (int c = 0; c < 3; ++c)
                    mismatches += input[std::size_t(c) * plane + i] != (bgr[2 - c] - 127.5f) / 128;
            }
        QCOMPARE(mismatches, 0);
    }

    // Only a non-empty picture with three 8-bit channels is accepted. The last row has the right
    // type and fails by its size alone.
    void inputRejectsOtherFrames_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("side");
        QTest::newRow("grey") << int(CV_8UC1) << 64;
        QTest::newRow("B,G,R,A") << int(CV_8UC4) << 64;
        QTest::newRow("float B,G,R") << int(CV_32FC3) << 64;
        QTest::newRow("empty") << int(CV_8UC3) << 0;
    }
    void inputRejectsOtherFrames() {
        QFETCH(int, type);
        QFETCH(int, side);
        const cv::Mat frame(side, side, type, cv::Scalar::all(100));
        QVERIFY_THROWS_EXCEPTION(cv::Exception, scrfdInput(frame));
    }

    void anchorLayout_data() {
        QTest::addColumn<int>("stride");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("anchor");
        QTest::newRow("stride 8 origin") << 8 << 0 << 0 << 0;
        QTest::newRow("stride 8 second anchor") << 8 << 30 << 12 << 1;
        QTest::newRow("stride 16") << 16 << 5 << 21 << 0;
        QTest::newRow("stride 32 last cell") << 32 << 13 << 13 << 1;
    }
    // An anchor's centre is its cell's top-left corner; offsets count in strides.
    void anchorLayout() {
        QFETCH(int, stride);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(int, anchor);
        SyntheticOutputs synthetic;
        // The box numbers are distances from the centre to the left, top, right and bottom edges,
        // so the width is 1 + 2 = 3 strides and the height 1.5 + 2.5 = 4.
        synthetic.place(stride, row, col, anchor, 2.0f, {1, 1.5f, 2, 2.5f},
                        {0, 0, 0.5f, -0.25f, 1, 1, -1, 2, 3, -3});
        // A 448 × 448 frame makes both scale factors 1, so the results can be compared in input
        // pixels.
        const Faces faces = decodeScrfdOutputs(synthetic.values(true), 448, 448);
        QCOMPARE(faces.size(), std::size_t(1));
        const double cx = col * stride, cy = row * stride;
        const DetectedFace& face = faces.front();
        // For stride 16, row 5, column 21 the centre is (336, 80) and the box starts at (320, 56).
        // In the origin row it starts at (−8, −12): boxes are not clipped to the frame.
        QCOMPARE(face.x, cx - 1 * stride);
        QCOMPARE(face.y, cy - 1.5 * stride);
        QCOMPARE(face.w, 3.0 * stride);
        QCOMPARE(face.h, 4.0 * stride);
        // The raw score goes through the logistic function; 2 becomes about 0.881.
        QCOMPARE(face.score, 1 / (1 + std::exp(-2.0)));
        QCOMPARE(face.landmarks[0], QPointF(cx, cy));
        QCOMPARE(face.landmarks[1], QPointF(cx + 0.5 * stride, cy - 0.25 * stride));
        QCOMPARE(face.landmarks[4], QPointF(cx + 3 * stride, cy - 3 * stride));
    }

    // A 1280 × 720 frame scales back with separate factors: input (224, 224) is (640, 360).
    void scalesBackPerAxis() {
        SyntheticOutputs synthetic;
        // Two strides of 8 are 16 input pixels each way, so the box runs from 208 to 240. The
        // landmark offsets are left at 0, which puts those points on the anchor's centre.
        synthetic.place(8, 28, 28, 0, 1.0f, {2, 2, 2, 2});
        const Faces faces = decodeScrfdOutputs(synthetic.values(true), 1280, 720);
        QCOMPARE(faces.size(), std::size_t(1));
        QCOMPARE(faces[0].landmarks[0], QPointF(640, 360));
        QCOMPARE(faces[0].x, 208 * 1280 / 448.0);
        QCOMPARE(faces[0].y, 208 * 720 / 448.0);
        QCOMPARE(faces[0].w, 32 * 1280 / 448.0);
        QCOMPARE(faces[0].h, 32 * 720 / 448.0);
    }

    // An anchor needs a raw score of at least 0 and a box of at least 4 % of the frame in both
    // directions; the limits themselves still pass.
    void anchorFilters_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<float>("raw");
        QTest::addColumn<float>("right");  // box distance to the right edge, strides
        QTest::addColumn<float>("bottom");
        QTest::addColumn<bool>("kept");
        // Left and top distances are 0, so the box is 8·right × 8·bottom input pixels and
        // 4 % of a frame side is always 17.92 input pixels (2.24 strides).
        const float limit = 2.24f;  // the nearest float is just above 2.24
        const float belowLimit = std::nextafter(limit, 0.0f);
        QTest::newRow("raw 0 passes") << 448 << 448 << 0.0f << 3.0f << 3.0f << true;
        QTest::newRow("raw -0.01 never") << 448 << 448 << -0.01f << 3.0f << 3.0f << false;
        // The logistic function of so small a number rounds to exactly 0.5, so a test on the
        // finished score would let it through. The raw score has to be compared.
        QTest::newRow("smallest negative raw never")
            << 448 << 448 << -std::numeric_limits<float>::denorm_min() << 3.0f << 3.0f << false;
        // Comparisons with NaN are false, so the filter must ask whether the score is high enough,
        // not whether it is too low.
        QTest::newRow("NaN never")
            << 448 << 448 << std::numeric_limits<float>::quiet_NaN() << 3.0f << 3.0f << false;
        QTest::newRow("0.039 W wide dropped") << 448 << 448 << 5.0f << 2.184f << 3.0f << false;
        QTest::newRow("0.04 W wide kept") << 448 << 448 << 5.0f << limit << 3.0f << true;
        QTest::newRow("a float below 0.04 W dropped")
            << 448 << 448 << 5.0f << belowLimit << 3.0f << false;
        QTest::newRow("0.04 H high kept") << 448 << 448 << 5.0f << 3.0f << limit << true;
        QTest::newRow("a float below 0.04 H dropped")
            << 448 << 448 << 5.0f << 3.0f << belowLimit << false;
        // Width is judged against W and height against H: on a 1280 × 720 frame a box 16
        // input pixels wide is 45.7 px, above 4 % of H but below 4 % of W; one 20 input
        // pixels high is 32.1 px, above 4 % of H but below 4 % of W.
        QTest::newRow("wide frame, narrow box") << 1280 << 720 << 5.0f << 2.0f << 4.0f << false;
        // Its width of 32 input pixels is 91.4 px in the frame, over the limit of 51.2 px, and its
        // height of 32.1 px is over 28.8 px.
        QTest::newRow("wide frame, box high enough for H")
            << 1280 << 720 << 5.0f << 4.0f << 2.5f << true;
    }
    void anchorFilters() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(float, raw);
        QFETCH(float, right);
        QFETCH(float, bottom);
        QFETCH(bool, kept);
        SyntheticOutputs synthetic;
        synthetic.place(8, 10, 10, 1, raw, {0, 0, right, bottom});
        const Faces faces = decodeScrfdOutputs(synthetic.values(true), width, height);
        QCOMPARE(faces.size(), std::size_t(kept ? 1 : 0));
        if (kept)
            QVERIFY(faces[0].score >= 0.5);
    }

    // Positions 0 to 3 are the box distances and 4 to 13 the landmark numbers, x before y, so 9 is
    // the y of the third point.
    void nonFiniteFacesAreDropped_data() {
        QTest::addColumn<int>("at");  // which of the 4 box and 10 landmark values is bad
        QTest::addColumn<float>("value");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        QTest::newRow("NaN left distance") << 0 << nan;
        QTest::newRow("infinite right distance") << 2 << inf;
        QTest::newRow("minus infinite top distance") << 1 << -inf;
        QTest::newRow("NaN bottom distance") << 3 << nan;
        QTest::newRow("NaN eye x") << 4 << nan;
        QTest::newRow("infinite nose y") << 9 << inf;
        QTest::newRow("minus infinite last landmark") << 13 << -inf;
        // Eight times this value no longer fits a float, so a finiteness check on a float product
        // would wrongly drop the face.
        QTest::newRow("largest finite value is a face") << 2 << std::numeric_limits<float>::max();
    }
    void nonFiniteFacesAreDropped() {
        QFETCH(int, at);
        QFETCH(float, value);
        std::array<float, 4> box{0, 0, 3, 3};
        std::array<float, 10> points{};
        (at < 4 ? box[std::size_t(at)] : points[std::size_t(at - 4)]) = value;
        SyntheticOutputs synthetic;
        // The score of 5 and the box of 3 × 3 strides pass the other filters, so the one replaced
        // number decides the outcome.
        synthetic.place(8, 10, 10, 1, 5.0f, box, points);
        const Faces faces = decodeScrfdOutputs(synthetic.values(false), 448, 448);
        QCOMPARE(faces.size(), std::size_t(std::isfinite(value) ? 1 : 0));
    }

    // Faces of all three strides, best first; the same with and without a batch dimension,
    // and with outputs of other widths beside them.
    void decodesOutputShapesAlike() {
        SyntheticOutputs synthetic;
        synthetic.place(8, 10, 40, 0, 0.5f, {3, 3, 3, 3});
        synthetic.place(16, 20, 5, 1, 3.0f, {2, 2, 2, 2});
        // This box and the stride-8 one overlap by 24 × 40 = 960 input pixels. That is an IoU of
        // about 0.18 and 0.42 of the smaller box, too little for either to be suppressed, so three
        // faces remain.
        synthetic.place(32, 2, 9, 0, 1.5f, {1, 1, 1, 1});
        const Faces batched = decodeScrfdOutputs(synthetic.values(true), 640, 480);
        QCOMPARE(scoresOf(batched),
                 (QList<double>{1 / (1 + std::exp(-3.0)), 1 / (1 + std::exp(-1.5)),
                                1 / (1 + std::exp(-0.5))}));
        compareFaces(decodeScrfdOutputs(synthetic.values(false), 640, 480), batched);

        // The row counts match real outputs, but widths of 2 and 5 belong to no kind. If one were
        // taken for scores, its values of 5 would pass the filter and add faces.
        std::vector<float> pairs(6272 * 2, 5.0f), fives(1568 * 5, 5.0f);
        std::vector<FloatTensor> withOthers = synthetic.values(true);
        withOthers.insert(withOthers.begin(), SyntheticOutputs::tensor(pairs, 2, true));
        withOthers.push_back(SyntheticOutputs::tensor(fives, 5, false));
        compareFaces(decodeScrfdOutputs(withOthers, 640, 480), batched);
    }

    // A stride needs its scores, boxes and landmarks. Without the landmarks its face is left out,
    // although it has the better score, and the other strides are decoded as usual.
    void missingKindSkipsItsStride() {
        SyntheticOutputs synthetic;
        synthetic.place(8, 10, 40, 0, 4.0f, {3, 3, 3, 3});
        synthetic.place(32, 2, 9, 0, 1.5f, {1, 1, 1, 1});
        std::vector<FloatTensor> outputs = synthetic.values(true);
        outputs.erase(outputs.end() - 3);  // the stride-8 landmarks come third from the end
        const Faces faces = decodeScrfdOutputs(outputs, 448, 448);
        QCOMPARE(scoresOf(faces), QList<double>{1 / (1 + std::exp(-1.5))});
    }

    // A picture without faces and an empty list of outputs both give an empty result, not an
    // error.
    void nothingToFind() {
        SyntheticOutputs synthetic;
        QVERIFY(decodeScrfdOutputs(synthetic.values(true), 500, 643).empty());
        QVERIFY(decodeScrfdOutputs({}, 500, 643).empty());
    }

    // The row counts are just off, so rounding still assigns them to strides 8 and 32: 391 rows
    // give 32.04, which rounds to 32. The length then disagrees with the grid.
    void malformedLength_data() {
        QTest::addColumn<int>("kind");  // 1 scores, 4 boxes, 10 landmarks
        QTest::addColumn<int>("rows");
        QTest::newRow("score rows not a multiple of the cells") << 1 << 6273;
        QTest::newRow("a box row short") << 4 << 6271;
        QTest::newRow("a landmark row short") << 10 << 6271;
        QTest::newRow("stride 32 boxes short") << 4 << 391;
    }
    void malformedLength() {
        QFETCH(int, kind);
        QFETCH(int, rows);
        SyntheticOutputs synthetic;
        // In the box and landmark rows no anchor passes the score filter, yet decoding must still
        // throw, so lengths are checked whether or not a face is found.
        std::vector<float> odd(std::size_t(rows) * std::size_t(kind), 0.0f);
        std::vector<FloatTensor> outputs = synthetic.values(true);
        outputs.push_back(SyntheticOutputs::tensor(odd, kind, true));  // replaces its twin
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, decodeScrfdOutputs(outputs, 448, 448));
    }

    void nms_data() {
        QTest::addColumn<Faces>("faces");
        QTest::addColumn<QList<double>>("keptScores");
        // 70 × 10 boxes overlapping by 40 px: intersection 400, union 1000, containment 4/7.
        QTest::newRow("IoU exactly 0.4 keeps both")
            << Faces{box(0, 0, 70, 10, 0.9), box(30, 0, 70, 10, 0.8)} << QList<double>{0.9, 0.8};
        // Two boxes of width 70 that share a width o have an IoU of o / (140 − o). Solving for
        // 0.41 gives about 40.7, and 40.7 / 70 stays below the containment limit of 0.6, so the
        // IoU alone decides.
        const double overlap = 140 * 0.41 / 1.41;  // IoU 0.41, containment 0.58
        QTest::newRow("IoU 0.41 keeps the better")
            << Faces{box(70 - overlap, 0, 70, 10, 0.8), box(0, 0, 70, 10, 0.9)}
            << QList<double>{0.9};
        // The IoU is only 400 / 10000 = 0.04; the box goes because its whole area lies inside the
        // better one.
        QTest::newRow("small box inside a better one")
            << Faces{box(10, 10, 20, 20, 0.8), box(0, 0, 100, 100, 0.9)} << QList<double>{0.9};
        // Containment is measured against the smaller box, but the score decides which one stays,
        // so here the large box goes.
        QTest::newRow("large box around a better small one")
            << Faces{box(0, 0, 100, 100, 0.7), box(40, 40, 20, 20, 0.95)} << QList<double>{0.95};
        // The shared area is 30 × 20 = 600 of the smaller box's 1000. The limit itself does not
        // suppress.
        QTest::newRow("containment exactly 0.6 keeps both")
            << Faces{box(0, 0, 100, 100, 0.9), box(70, 0, 50, 20, 0.6)} << QList<double>{0.9, 0.6};
        QTest::newRow("suppressed faces suppress nothing")
            << Faces{box(0, 0, 10, 10, 0.9), box(3, 0, 10, 10, 0.8), box(8, 0, 10, 10, 0.7)}
            << QList<double>{0.9, 0.7};
        QTest::newRow("disjoint, sorted best first")
            << Faces{box(0, 0, 10, 10, 0.6), box(50, 0, 10, 10, 0.99), box(0, 50, 10, 10, 0.7)}
            << QList<double>{0.99, 0.7, 0.6};
        // Intersection, union and area are all 0 here, and such a pair must not count as
        // overlapping.
        QTest::newRow("empty boxes at one place")
            << Faces{box(5, 5, 0, 0, 0.6), box(5, 5, 0, 0, 0.7)} << QList<double>{0.7, 0.6};
        QTest::newRow("none") << Faces{} << QList<double>{};
    }
    void nms() {
        QFETCH(Faces, faces);
        QFETCH(QList<double>, keptScores);
        // The scores within a row differ, so comparing them shows both which faces were kept and
        // their order.
        QCOMPARE(scoresOf(quorvel::nms(faces)), keptScores);
    }
};

QUORVEL_TEST_GUILESS_MAIN(TestScrfdDecoder)
#include "tst_scrfd_decoder.moc"
