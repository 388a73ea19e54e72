// The compliance checks on pictures that break one rule each (tests/support/compliance_fixtures.h),
// made from three test portraits: each fixture fails its own check, and the untouched portrait
// and the milder fixtures pass it. The models are the shipped ones.
#include <QtTest>
#include <map>
#include <optional>

#include "compliance/compliance_checker.h"
#include "compliance_fixtures.h"

using namespace quorvel;

// Judges altered portraits with one shared checker and compares a single named check per row with
// the expected verdict. The setup slot must come first: it loads the portraits and stores the face
// measures that the fixtures are built from. The data function pairs portraits, fixture kinds and
// checks, and the test body builds the picture, has it judged and looks up the check in the
// report.
class ComplianceChecksTest : public QObject {
    Q_OBJECT

    std::optional<ComplianceChecker> m_checker;
    std::map<QString, cv::Mat> m_portraits;
    // Filled by the setup under the same keys as the portraits; at() in fixture() throws for a
    // name that was not loaded there.
    std::map<QString, FaceMeasures> m_measures;

    cv::Mat fixture(const QString& portrait, const QString& kind) {
        const cv::Mat& p = m_portraits.at(portrait);
        const FaceMeasures& m = m_measures.at(portrait);
        // This Mat shares its pixels with the stored portrait, so code that wrote into it would
        // change the fixtures of later rows.
        if (kind == "as is") return p;
        if (kind == "eyes closed") return test::withEyesClosed(p, m);
        if (kind == "mouth open") return test::withMouthOpen(p, m, 0.5);
        if (kind == "mouth slightly open") return test::withMouthOpen(p, m, 0.2);
        if (kind == "mouth closed") return test::withMouthFrom(p, m, m_portraits.at("portrait_uniform.jpg"), m_measures.at("portrait_uniform.jpg"));
        if (kind == "gaze aside") return test::withGazeAside(p, m);
        if (kind == "tilted 5°") return test::turnedInPicture(p, m, 5);
        if (kind == "tilted 20°") return test::turnedInPicture(p, m, 20);
        if (kind == "half shaded") return test::withHalfShaded(p, m, 0.5);
        if (kind == "half shaded slightly") return test::withHalfShaded(p, m, 0.9);
        // The strength follows the picture's width, so portraits of different sizes are blurred
        // alike: 500 columns give 4, 1000 give 8.
        if (kind == "blurred") return test::blurred(p, 0.008 * p.cols);
        if (kind == "dark") return test::scaledLight(p, 0.25);
        if (kind == "burnt out") return test::scaledLight(p, 2.5);
        // The companion is a different portrait from the main one: the uniform portrait gets the
        // office one, the others get the uniform one. The small face below differs only in its
        // last argument, 0.2 instead of 1.0.
        if (kind == "second person") return test::withSecondPerson(p, test::testPortrait(portrait == "portrait_uniform.jpg" ? "portrait_office.jpg" : "portrait_uniform.jpg"), 1.0);
        if (kind == "small face behind") return test::withSecondPerson(p, test::testPortrait(portrait == "portrait_uniform.jpg" ? "portrait_office.jpg" : "portrait_uniform.jpg"), 0.2);
        // A mistyped kind ends the whole program here, since there is no picture to return for it.
        qFatal("unknown fixture");
    }

private slots:
    // Qt Test runs this once before the other tests and skips them if it fails, so they can rely
    // on the checker and both maps.
    void initTestCase() {
        m_checker.emplace(ComplianceChecker::fromAssets());
        for (const QString name : {"portrait_office.jpg", "portrait_uniform.jpg", "portrait_astronaut.png",
                                   "portrait_standing.jpg"}) {
            const cv::Mat p = test::testPortrait(name);
            QVERIFY2(!p.empty(), qPrintable(name));
            const FaceJudgement j = m_checker->checkPicture(p);
            // The measures are optional and dereferenced below, so a portrait without them stops
            // the run here, by name.
            QVERIFY2(j.measures, qPrintable(name));
            m_portraits[name] = p;
            m_measures[name] = *j.measures;
        }
    }

    void checks_data() {
        QTest::addColumn<QString>("portrait");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("check");
        QTest::addColumn<bool>("passes");
        // Each fixture is paired only with the check it is meant to break; what it does to the
        // others is not tested.
        const std::pair<const char*, const char*> fails[] = {
            {"eyes closed", "eyesOpen"},     {"mouth open", "mouthClosed"}, {"gaze aside", "gaze"},
            {"tilted 20°", "headPose"},      {"half shaded", "lighting"},   {"blurred", "sharpness"},
            {"dark", "exposure"},            {"burnt out", "exposure"},     {"second person", "face"},
        };
        const std::pair<const char*, const char*> passes[] = {
            {"tilted 5°", "headPose"}, {"half shaded slightly", "lighting"}, {"small face behind", "face"},
        };
        const char* checks[] = {"face", "eyesOpen", "mouthClosed", "headPose", "gaze", "sharpness", "exposure", "lighting"};
        for (const char* portrait : {"portrait_office.jpg", "portrait_uniform.jpg", "portrait_astronaut.png"}) {
            // Two of the portraits smile with their teeth shown: not a closed mouth.
            const bool teeth = QLatin1String(portrait) != QLatin1String("portrait_uniform.jpg");
            // The expectation is false only for mouthClosed on a portrait with teeth: the office
            // portrait expects false there and true for its other seven checks, the uniform one
            // true for all eight.
            for (const char* check : checks)
                QTest::addRow("%s as is: %s", portrait, check)
                    << portrait << "as is" << check << !(teeth && QLatin1String(check) == QLatin1String("mouthClosed"));
            for (const auto& [kind, check] : fails)
                QTest::addRow("%s %s: %s", portrait, kind, check) << portrait << kind << check << false;
            for (const auto& [kind, check] : passes)
                QTest::addRow("%s %s: %s", portrait, kind, check) << portrait << kind << check << true;
            // Their smiles given the uniform portrait's closed mouth pass every check (the station
            // tests' students).
            if (teeth)
                for (const char* check : checks)
                    QTest::addRow("%s mouth closed: %s", portrait, check) << portrait << "mouth closed" << check << true;
        }
        // A real turned head: the standing portrait looks past the camera, head turned and tilted.
        QTest::addRow("portrait_standing.jpg as is: headPose") << "portrait_standing.jpg" << "as is" << "headPose" << false;
        // Together with the row above: the turned head must fail headPose while its eyes still
        // count as open.
        QTest::addRow("portrait_standing.jpg as is: eyesOpen") << "portrait_standing.jpg" << "as is" << "eyesOpen" << true;
    }

    void checks() {
        QFETCH(QString, portrait);
        QFETCH(QString, kind);
        QFETCH(QString, check);
        QFETCH(bool, passes);
        // The fixture is built and judged anew for each row, so rows can be run alone or in any
        // order.
        const ComplianceReport report = m_checker->checkPicture(fixture(portrait, kind)).report;
        const ComplianceCheck* c = report.find(check);
        // The pointer is null when the report has no check of that name; the row then fails with
        // the full report as its message.
        QVERIFY2(c, qPrintable(QString::fromUtf8(report.toJson())));
        qInfo("%s %s %s: %.4f (limit %.4f)", qPrintable(portrait), qPrintable(kind), qPrintable(check), c->value, c->limit);
        // Works both ways: for "mouth open" the row expects false, so a check that passes fails
        // the test.
        QVERIFY2(c->ok == passes, qPrintable(QString::fromUtf8(report.toJson())));
    }
};

// Runs under a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(ComplianceChecksTest)
#include "tst_compliance_checks.moc"
