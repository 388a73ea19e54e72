// The live view's painters: the cover transform, the guides in their colour, the face outline.
#include <QApplication>
#include <QPainter>
#include <functional>

#include "camera/camera_frame.h"
#include "capture_fakes.h"
#include "pages/capture/state/desktop_capture_page_state.h"
#include "sandbox.h"
#include "widgets/cover_painter.h"
#include "pages/capture/view/frame_painter.h"
#include "pages/capture/view/guide_layer.h"
#include "pages/capture/view/scaled_preview.h"

using namespace quorvel;

namespace {
// The colour of the face outline, which none of the guide colours comes near, so counting it finds
// the outline alone.
constexpr QRgb kCyan = 0xFF00E5FF;

QImage paintFrame(const std::optional<DetectedFace>& face, QSize picture, const UiState& ui,
                  QSize box = QSize(350, 450)) {
    QImage canvas(box, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    FramePainter(face, picture, ui, &DesktopCapturePageState::guideColor).paint(painter, box);
    return canvas;
}

// Counts the pixels whose red, green and blue each differ by less than the tolerance; alpha is
// ignored. For cyan's green of 229 a pixel with 200 still counts (29 off), one with 180 does not
// (49 off). This takes in slightly softened edges but keeps the guide colours apart: green and
// amber differ by 209 in red.
int countColour(const QImage& image, QRgb colour, int tolerance = 40) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const QColor want = QColor::fromRgba(colour);
            if (std::abs(c.red() - want.red()) < tolerance && std::abs(c.green() - want.green()) < tolerance &&
                std::abs(c.blue() - want.blue()) < tolerance)
                ++n;
        }
    return n;
}

// A black canvas of `size` with `draw` painting on it.
QImage onBlack(QSize size, const std::function<void(QPainter&)>& draw) {
    QImage canvas(size, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    draw(painter);
    return canvas;
}

// The largest difference of one colour channel between two images of one size, `margin`
// pixels along the edges left out.
int largestDifference(const QImage& a, const QImage& b, int margin = 0) {
    int most = 0;
    for (int y = margin; y < a.height() - margin; ++y)
        for (int x = margin; x < a.width() - margin; ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            most = std::max({most, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                             std::abs(p.blue() - q.blue())});
        }
    return most;
}

// An idle state with only the reasons replaced. An empty list means that nothing is left to
// correct, which makes the guides green.
UiState evaluating(QStringList reasons) {
    return UiState::idle().copyWith({.reasons = std::move(reasons)});
}
}  // namespace

class TestCapturePainters : public QObject {
    Q_OBJECT
private slots:
    void coverTransformOfAPortraitImage();
    void coverPainterFillsTheBox();
    void guideColours_data();
    void guideColours();
    void guidesFollowTheColour();
    void faceOutlineNeedsFaceAndImage();
    void narrowBoxHasNoDashes();
    void guideLayerDrawsWhatThePainterDraws();
    void scaledPreviewCoversTheBoxAsTheCoverPainter();
    void aPreviewMadeForTheBoxShowsWhatTheScaledOneShows_data();
    void aPreviewMadeForTheBoxShowsWhatTheScaledOneShows();
};

void TestCapturePainters::coverTransformOfAPortraitImage() {
    // The larger of the two ratios wins so that no gap remains: 350 / 500 = 0.7 against 450 / 700
    // ≈ 0.64. The height of 490 exceeds the box by 40, half of it cut at the top, so a point at y
    // = 100 lands at 100 × 0.7 − 20 = 50.
    const CoverTransform t = coverTransform(QSizeF(500, 700), QSizeF(350, 450));
    QCOMPARE(t.scale, 0.7);
    QCOMPARE(t.dx, 0.0);
    QCOMPARE(t.dy, -20.0);  // drawn 350 × 490
    QCOMPARE(t.map(QPointF(0, 100)).y(), 50.0);
}

void TestCapturePainters::coverPainterFillsTheBox() {
    QImage preview(500, 700, QImage::Format_ARGB32);
    preview.fill(Qt::red);
    QImage canvas(350, 450, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    {
        // The inner block ends the painter before the canvas is read.
        QPainter painter(&canvas);
        CoverPainter(QImage()).paint(painter, canvas.size());  // no image: nothing
    }
    QCOMPARE(countColour(canvas, 0xFFFF0000), 0);
    {
        QPainter painter(&canvas);
        CoverPainter(preview).paint(painter, canvas.size());
    }
    // Each of the 157500 pixels must be red; a single uncovered row at an edge would fail the
    // check.
    QCOMPARE(countColour(canvas, 0xFFFF0000), 350 * 450);
}

void TestCapturePainters::guideColours_data() {
    QTest::addColumn<UiState>("state");
    QTest::addColumn<uint>("colour");
    QTest::newRow("starting") << UiState::initial() << uint(0xFFFFFFFF);
    QTest::newRow("no reason") << evaluating({}) << uint(0xFF2ECC71);
    QTest::newRow("a reason") << evaluating({"请正对镜头"}) << uint(0xFFFFB300);
    QTest::newRow("processing") << UiState::idle().copyWith({.processing = true}) << uint(0xFFFFB300);
    QTest::newRow("waiting to leave") << UiState::idle().copyWith({.waitLeave = true}) << uint(0xFFFFB300);
    // A status text is always something to fix: never green, never the white of "准备中…".
    QTest::newRow("no camera") << UiState::idle().copyWith({.status = QStringLiteral("未检测到摄像头，请检查连接")})
                               << uint(0xFFFFB300);
    QTest::newRow("review error") << evaluating({}).copyWith({.status = QStringLiteral("审查异常：模型未就绪")})
                                  << uint(0xFFFFB300);
    // The camera's status wins over the starting state, which alone would give white.
    QTest::newRow("camera status while starting")
        << UiState::initial().copyWith({.status = QStringLiteral("摄像头无画面，请检查连接")}) << uint(0xFFFFB300);
}

void TestCapturePainters::guideColours() {
    QFETCH(UiState, state);
    QFETCH(uint, colour);
    QCOMPARE(uint(DesktopCapturePageState::guideColor(state)), colour);
}

void TestCapturePainters::guidesFollowTheColour() {
    const QImage starting = paintFrame(std::nullopt, QSize(), UiState::initial());
    const QImage green = paintFrame(std::nullopt, QSize(), evaluating({}));
    const QImage amber = paintFrame(std::nullopt, QSize(), evaluating({"距离太远，请靠近"}));
    QVERIFY(countColour(starting, 0xFFFFFFFF) > 200);
    QCOMPARE(countColour(starting, 0xFF2ECC71), 0);
    QVERIFY(countColour(green, 0xFF2ECC71) > 200);
    QCOMPARE(countColour(green, 0xFFFFB300), 0);
    QVERIFY(countColour(amber, 0xFFFFB300) > 200);
    // The corner marks are drawn with the full guide colour.
    QCOMPARE(QColor(amber.pixel(10, 0)).rgb() & 0xFFFFFF, QRgb(0xFFB300) & 0xFFFFFF);
}

void TestCapturePainters::faceOutlineNeedsFaceAndImage() {
    const QSize preview(500, 700);
    const DetectedFace face = test::passingFace(500, 700);
    QCOMPARE(countColour(paintFrame(face, QSize(), evaluating({})), kCyan), 0);
    QCOMPARE(countColour(paintFrame(std::nullopt, preview, evaluating({})), kCyan), 0);
    const QImage outlined = paintFrame(face, preview, evaluating({}));
    QVERIFY(countColour(outlined, kCyan) > 300);
    // The box's top edge lands where the cover transform puts it (scale 0.7, 20 px cut).
    const int top = int(std::round(face.y * 0.7 - 20));
    const int left = int(std::round(face.x * 0.7));
    QCOMPARE(countColour(outlined.copy(left + 5, top - 1, 20, 3), kCyan) > 10, true);
}

void TestCapturePainters::narrowBoxHasNoDashes() {
    // In a 12-wide box the dash row at 6 % of the height stays empty away from the border.
    const QImage narrow = paintFrame(std::nullopt, QSize(), evaluating({}), QSize(12, 400));
    const int y = int(0.06 * 400);
    int lit = 0;
    for (int x = 3; x < 9; ++x)
        lit += QColor(narrow.pixel(x, y)).green() > 60;
    QCOMPARE(lit, 0);
    const QImage wide = paintFrame(std::nullopt, QSize(), evaluating({}), QSize(100, 400));
    lit = 0;
    for (int x = 8; x < 14; ++x)
        lit += QColor(wide.pixel(x, y)).green() > 60;
    QVERIFY(lit > 0);
}

void TestCapturePainters::guideLayerDrawsWhatThePainterDraws() {
    // The live view draws its guides from a kept image: in the colour of the moment, at the
    // box's size, with the strokes that reach past the box, as the painter draws them itself.
    const QSize box(350, 450);
    const int reach = FramePainter::kStrokeReach;
    GuideLayer layer;
    // Both with the strokes that reach past the box.
    const auto onBlackAt = [&](QSize size, qreal pixelRatio, const std::function<void(QPainter&)>& draw) {
        QImage canvas((size + QSize(2 * reach, 2 * reach)) * pixelRatio, QImage::Format_ARGB32);
        canvas.setDevicePixelRatio(pixelRatio);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        painter.translate(reach, reach);
        draw(painter);
        return canvas;
    };
    const auto throughLayer = [&](QSize size, QRgb colour, qreal pixelRatio = 1) {
        return onBlackAt(size, pixelRatio, [&](QPainter& painter) { layer.paint(painter, size, colour, pixelRatio); });
    };
    const auto direct = [&](QSize size, QRgb colour, qreal pixelRatio = 1) {
        return onBlackAt(size, pixelRatio,
                         [&](QPainter& painter) { FramePainter::paintGuides(painter, size, QColor::fromRgba(colour)); });
    };
    for (const QRgb colour : {QRgb(0xFF2ECC71), QRgb(0xFFFFB300), QRgb(0xFF2ECC71)}) {
        const QImage kept = throughLayer(box, colour);
        QVERIFY(countColour(kept, colour) > 200);
        QVERIFY(largestDifference(kept, direct(box, colour)) <= 2);
    }
    // A resized box gets its guides at the new size: the corner mark at its right edge.
    const QSize wider(420, 540);
    const QImage resized = throughLayer(wider, 0xFFFFB300);
    QVERIFY(largestDifference(resized, direct(wider, 0xFFFFB300)) <= 2);
    QCOMPARE(QColor(resized.pixel(reach + wider.width() - 10, reach)).rgb() & 0xFFFFFF, QRgb(0xFFB300) & 0xFFFFFF);
    // Only the pieces that hold strokes are drawn over the preview: well under half the box.
    qint64 drawn = 0;
    for (const QRect& piece : layer.pieces())
        drawn += qint64(piece.width()) * piece.height();
    QVERIFY2(drawn * 2 < qint64(wider.width()) * wider.height(), qPrintable(QString::number(drawn)));
    // Also on a screen of one and a half or two pixels a layout pixel.
    for (const qreal pixelRatio : {1.5, 2.0})
        QVERIFY(largestDifference(throughLayer(box, 0xFF2ECC71, pixelRatio), direct(box, 0xFF2ECC71, pixelRatio)) <= 2);
}

void TestCapturePainters::scaledPreviewCoversTheBoxAsTheCoverPainter() {
    // A preview with a gradient across and down, a red column at its left edge: the scaled
    // picture lands where the cover painter puts it, mirrored only when asked, and a new frame
    // is shown, never the one scaled before.
    QImage preview(500, 643, QImage::Format_RGB32);
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x)
            preview.setPixel(x, y, x < 20 ? qRgb(255, 0, 0) : qRgb(x * 255 / 500, y * 255 / 643, 90));
    const QSize box(622, 800);
    const auto viaCover = [&](const QImage& image, bool mirrored) {
        return onBlack(box, [&](QPainter& painter) {
            if (mirrored) {
                painter.translate(box.width(), 0);
                painter.scale(-1, 1);
            }
            CoverPainter(image).paint(painter, box);
        });
    };
    ScaledPreview scaled;
    const auto viaScaled = [&](const QImage& image, bool mirrored) {
        return onBlack(box, [&](QPainter& painter) { scaled.paint(painter, image, PreviewShape{}, box, mirrored, 1.0); });
    };
    for (const bool mirrored : {false, true, false}) {
        const QImage shown = viaScaled(preview, mirrored);
        // Both bilinear: they differ by a few steps beside the red column's sharp edge (9 here),
        // a picture placed a pixel off by a hundred there.
        QVERIFY(largestDifference(shown, viaCover(preview, mirrored), 2) <= 16);
        const int redX = mirrored ? box.width() - 5 : 5;
        QCOMPARE(QColor(shown.pixel(redX, 400)).rgb() & 0xFFFFFF, QRgb(0xFF0000));
        QCOMPARE(countColour(shown, 0xFF000000, 1), 0);  // the box is covered
    }
    QImage next(preview.size(), QImage::Format_RGB32);
    next.fill(qRgb(0, 0, 255));
    QCOMPARE(countColour(viaScaled(next, false), 0xFF0000FF, 2), box.width() * box.height());
    QCOMPARE(countColour(viaScaled(QImage(), false), 0xFF000000, 1), box.width() * box.height());
}

void TestCapturePainters::aPreviewMadeForTheBoxShowsWhatTheScaledOneShows_data() {
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<qreal>("pixelRatio");
    QTest::newRow("as the camera") << false << 1.0;
    QTest::newRow("mirrored") << true << 1.0;
    QTest::newRow("mirrored, two screen pixels a pixel") << true << 2.0;
    QTest::newRow("one and a half") << false << 1.5;
}

void TestCapturePainters::aPreviewMadeForTheBoxShowsWhatTheScaledOneShows() {
    // The camera's thread scales the crop straight to the live view's box (and mirrors it
    // there): drawn as it is, it shows the picture where the analysis-size preview scaled in
    // the view shows it, mirrored once, the box covered.
    QFETCH(bool, mirrored);
    QFETCH(qreal, pixelRatio);
    cv::Mat frame(720, 1280, CV_8UC3);
    for (int y = 0; y < frame.rows; ++y)
        for (int x = 0; x < frame.cols; ++x)
            frame.at<cv::Vec3b>(y, x) = cv::Vec3b(90, uchar(y * 255 / 720), uchar(x * 255 / 1280));
    frame.colRange(360, 380).setTo(cv::Scalar(0, 0, 255));  // the 7:9 crop's left edge, red
    const QSize box(350, 450);
    const CameraFrame made = prepareCameraFrame(frame, PreviewShape::forBox(box.width(), box.height(), pixelRatio, mirrored));
    QCOMPARE(made.preview.deviceIndependentSize(), QSizeF(box));
    const CameraFrame plain = prepareCameraFrame(frame);
    QCOMPARE(plain.preview.size(), QSize(500, 643));
    const auto shown = [&](const CameraFrame& camera) {
        QImage canvas(box * pixelRatio, QImage::Format_ARGB32);
        canvas.setDevicePixelRatio(pixelRatio);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        ScaledPreview().paint(painter, camera.preview, camera.shape, box, mirrored, pixelRatio);
        return canvas;
    };
    const QImage direct = shown(made), twice = shown(plain);
    // Where the red column ends, counted from the side it is shown on.
    const auto redEnd = [mirrored](const QImage& image) {
        for (int i = 0; i < image.width(); ++i) {
            const QColor c = image.pixelColor(mirrored ? image.width() - 1 - i : i, image.height() / 2);
            if (c.red() - c.green() < 128)
                return i;
        }
        return -1;
    };
    QVERIFY(redEnd(direct) > 0);
    QVERIFY(std::abs(redEnd(direct) - redEnd(twice)) <= 1);
    // Scaled once or twice, bilinear both: away from the red column's sharp edge a step apart.
    const QRect beside = mirrored ? QRect(0, 0, direct.width() - 30 * pixelRatio, direct.height())
                                  : QRect(30 * pixelRatio, 0, direct.width() - 30 * pixelRatio, direct.height());
    QVERIFY(largestDifference(direct.copy(beside), twice.copy(beside), 2) <= 3);
    QCOMPARE(countColour(direct, 0xFF000000, 1), 0);
    // A frame made before the box grew is scaled to it, and mirrored no second time.
    const QSize grown(420, 540);
    QImage later(grown * pixelRatio, QImage::Format_ARGB32);
    later.setDevicePixelRatio(pixelRatio);
    later.fill(Qt::black);
    QPainter painter(&later);
    ScaledPreview().paint(painter, made.preview, made.shape, grown, mirrored, pixelRatio);
    const int redX = int((mirrored ? grown.width() - 5 : 5) * pixelRatio);
    QCOMPARE(QColor(later.pixel(redX, later.height() / 2)).rgb() & 0xFFFFFF, QRgb(0xFF0000));
    QCOMPARE(countColour(later, 0xFF000000, 1), 0);
}

QUORVEL_TEST_WIDGETS_MAIN(TestCapturePainters)
#include "tst_capture_painters.moc"
