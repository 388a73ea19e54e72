#pragma once
// Roster pages painted with the Noto CJK fonts (installed by setup), for the text recognition
// tests and benchmark. Needs a QGuiApplication (fonts).
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel::test {

struct RosterLayout {
    QString heading;    // centred at the top, e.g. "光明中学初一（3）班学生名单"
    QString classCode;  // the code the heading names, e.g. "73"; "" when it names none
    int columns = 1;
    int count = 40;             // names on the page
    QString numbering = "%1.";  // the number in front of each name; "" for none
    QString family = "Noto Sans CJK SC";
    quint32 seed = 1;       // picks the names
    bool ruled = false;     // a thin rule under every row, as in printed tables
    QStringList names;      // printed instead of common names when set (count is then ignored)
    bool wideGaps = false;  // two-character names printed as 张　　三
    // The page as photographed: tilted by `tilt` degrees or seen at an angle (`perspective`),
    // on a grey desk; then turned by `turn` degrees (a multiple of 90, clockwise).
    double tilt = 0;
    bool perspective = false;
    int turn = 0;
};

struct RosterPage {
    QImage image;            // about A4 at 150 dpi, white, black print
    QStringList names;       // in printed order: numbered down each column
    QStringList acrossRows;  // rows read across the page, then down
};

// `count` different common Chinese names (two or three characters), the same for a seed.
QStringList commonNames(int count, quint32 seed);

// A roster page: heading, a teacher and head-count line, column titles, the numbered names
// (numbered down each column), and a footer.
RosterPage paintRosterPage(const RosterLayout& layout);

// The pages the recognition figures are measured on: one and three columns, 36 to 45 names,
// sans-serif and serif print.
QList<RosterLayout> measuredRosterPages();

// Pages of one kind for the benchmark: several columns, numbering styles, headings with
// grade words, names that look like headings or numbering, wide gaps, tilted, turned and
// photographed-at-an-angle pages.
struct RosterPageKind {
    QString kind;
    QList<RosterLayout> layouts;
};
QList<RosterPageKind> rosterPageKinds();

// Names that the reading rules must keep although they begin with a numeral, hold a
// weekday or grade word, or run longer than six characters with a dot.
QStringList trickyNames();

}  // namespace quorvel::test
