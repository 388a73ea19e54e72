/*
 * Paints class rosters into images and supplies the layouts to paint, so that what is read from an
 * image can be compared with names known beforehand. A layout brings its own names or a seed and
 * count from which they are drawn. The sheet is printed upright first, its names are recorded in
 * printed and in reading order, and then the finished image is distorted as by a camera and
 * turned. The benchmark kinds pick some of the measured layouts by index and alter copies of them,
 * so the order of that list matters.
 */
#include "roster_pages.h"

#include <QFont>
#include <QPainter>
#include <QPolygonF>
#include <QRandomGenerator>
#include <QSet>
#include <QTransform>

namespace quorvel::test {

namespace {

// The names share the 1350 pixels between kNamesTop and kNamesBottom, however many there are. The
// column titles end at 270 and the footer starts at 1664, both fixed in paintRosterPage, so a
// change of either bound must respect them.
constexpr int kWidth = 1240;
constexpr int kHeight = 1754;
constexpr int kMargin = 110;
constexpr int kNamesTop = 290;
constexpr int kNamesBottom = 1640;

// Surnames and given-name characters kept apart, and free of numerals, so that no name is a
// run of one character, loses a leading numeral or holds a heading word.
const QString kSurnames = QStringLiteral(
    "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘蒋蔡余杜叶程苏魏吕丁"
    "任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦方白邹孟熊秦邱江尹薛段雷侯龙史陶黎贺顾毛郝龚邵钱严武戴莫孔"
    "汤");
const QString kGiven = QStringLiteral(
    "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉萍红鹏浩宇轩涵欣怡梓晨雨博思嘉佳琪俊豪睿然鑫"
    "悦"
    "婷雪琳瑶彤航泽昊天乐诗语逸凯旭卓子文心安宁志建国海波辉兰颖亮峰晓梦雅凡帆哲晗铭瑞妍馨楠希彬阳东"
    "斌");

// Sizes are in pixels, not points, so the print keeps its proportion to the fixed page whatever
// dpi the screen reports.
QFont font(const QString& family, int pixels, bool bold = false) {
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// A name as printed: two-character names spread over three character widths when asked.
QString printed(const QString& name, bool wideGaps) {
    // This affects the painted text alone; the names recorded in RosterPage stay without gaps.
    return wideGaps && name.size() == 2
               ? name.front() + QStringLiteral("\u3000\u3000") + name.back()
               : name;
}

// The page laid on a grey desk as a camera sees it: tilted, or seen from below its bottom edge
// (the top edge shorter); the desk shows around it.
QImage photographed(const QImage& page, double tilt, bool perspective) {
    const QRectF sheet(page.rect());
    QTransform transform;
    // Perspective wins when a layout sets both, and the tilt is then ignored. The target corners
    // run clockwise from the top left, like those of the sheet: the top edge shrinks to 0.76 of
    // the width and the bottom edge grows to 1.06.
    if (perspective) {
        const double w = sheet.width(), h = sheet.height();
        QTransform::quadToQuad(
            QPolygonF(sheet),
            QPolygonF({QPointF(0.13 * w, 0.06 * h), QPointF(0.89 * w, 0.02 * h),
                       QPointF(1.03 * w, 1.0 * h), QPointF(-0.03 * w, 0.96 * h)}),
            transform);
    } else {
        transform.rotate(tilt);
    }
    // The transformed sheet can reach negative coordinates, so its bounds are measured first. A
    // page tilted by 8 degrees spans about -245 to 1228 across; with 40 pixels of desk on either
    // side the photo is 1553 wide.
    const QRect bounds = transform.mapRect(sheet).toAlignedRect().adjusted(-40, -40, 40, 40);
    QImage photo(bounds.size(), QImage::Format_RGB32);
    photo.fill(QColor(150, 150, 150));
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The shift is applied after the distortion and brings the corner of the bounds to 0,0;
    // without it the part at negative coordinates would be cut off.
    painter.setTransform(transform * QTransform::fromTranslate(-bounds.left(), -bounds.top()));
    painter.drawImage(0, 0, page);
    return photo;
}

}  // namespace

// The seed fixes the whole sequence of draws, and a rejected duplicate uses up draws too. Adding,
// dropping or reordering a draw, or editing the character strings, therefore changes the names on
// the seeded pages.
QStringList commonNames(int count, quint32 seed) {
    QRandomGenerator random(seed);
    const auto pick = [&random](const QString& from) {
        return from.at(random.bounded(int(from.size())));
    };
    QStringList names;
    QSet<QString> seen;
    // Duplicates are drawn again until the list is full, so count must stay well below the number
    // of names the two strings can form.
    while (names.size() < count) {
        QString name = pick(kSurnames);
        name += pick(kGiven);
        if (random.bounded(4) != 0)  // most names have two given characters
            name += pick(kGiven);
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    return names;
}

// Needs at least one column and one name, because both the column count and the row count are used
// as divisors. The classCode is not read here, so a layout's heading and code must be kept in
// agreement by hand.
RosterPage paintRosterPage(const RosterLayout& layout) {
    const QStringList names =
        layout.names.isEmpty() ? commonNames(layout.count, layout.seed) : layout.names;
    const int count = int(names.size());
    // Rounded up, so that a remainder gets a row of its own: 40 names in 3 columns make 14 rows,
    // and the last column holds 12.
    const int rows = (count + layout.columns - 1) / layout.columns;
    const int rowHeight = (kNamesBottom - kNamesTop) / rows;
    const int columnWidth = (kWidth - 2 * kMargin) / layout.columns;
    // The print shrinks with the rows: 45 names in one column give rows of 30 pixels and names of
    // 21, while 45 in three columns give rows of 90, where the cap of 44 applies.
    const int namePixels = std::min(44, rowHeight * 7 / 10);

    RosterPage page{QImage(kWidth, kHeight, QImage::Format_RGB32), names, {}};
    page.image.fill(Qt::white);
    QPainter painter(&page.image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);

    painter.setFont(font(layout.family, 46, true));
    painter.drawText(QRect(0, 60, kWidth, 80), Qt::AlignCenter, layout.heading);
    painter.setFont(font(layout.family, 26));
    painter.drawText(QRect(kMargin, 160, kWidth - 2 * kMargin, 50), Qt::AlignVCenter,
                     QStringLiteral("班主任：李老师            人数：%1").arg(count));
    painter.setFont(font(layout.family, 26, true));
    for (int c = 0; c < layout.columns; ++c)
        painter.drawText(QRect(kMargin + c * columnWidth + 20, 220, columnWidth, 50),
                         Qt::AlignVCenter, QStringLiteral("序号    姓名"));

    // Numbered down each column, as rosters are printed; read across, as the station reads.
    painter.setFont(font(layout.family, namePixels));
    for (int i = 0; i < count; ++i) {
        const int column = i / rows;
        const int row = i % rows;
        const QString number =
            layout.numbering.isEmpty() ? QString() : layout.numbering.arg(i + 1) + QLatin1Char(' ');
        painter.drawText(QRect(kMargin + column * columnWidth + 20, kNamesTop + row * rowHeight,
                               columnWidth, rowHeight),
                         Qt::AlignVCenter, number + printed(names[i], layout.wideGaps));
    }
    if (layout.ruled) {
        painter.setPen(QPen(Qt::black, 2));
        // One line more than there are rows, to close the last row at the bottom.
        for (int row = 0; row <= rows; ++row) {
            const int y = kNamesTop + row * rowHeight;
            painter.drawLine(kMargin, y, kWidth - kMargin, y);
        }
        painter.setPen(Qt::black);
    }
    // Turns the column order into reading order: with 14 rows the list starts with names 0, 14 and
    // 28, then 1, 15 and 29. The test on count skips the empty cells at the foot of the last
    // columns.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < layout.columns; ++column)
            if (column * rows + row < count)
                page.acrossRows.append(names[column * rows + row]);

    painter.setFont(font(layout.family, 24));
    painter.drawText(QRect(kMargin, kHeight - 90, kWidth - 2 * kMargin, 50), Qt::AlignVCenter,
                     QStringLiteral("制表日期：2024年9月1日"));
    // The painter must let go of the image before the image is replaced below.
    painter.end();

    // The distortion comes before the turn, so the desk turns along with the sheet. Neither step
    // touches names or acrossRows, which keep describing the upright page.
    if (layout.tilt != 0 || layout.perspective)
        page.image = photographed(page.image, layout.tilt, layout.perspective);
    if (layout.turn % 360 != 0)
        page.image = page.image.transformed(QTransform().rotate(layout.turn));
    return page;
}

QList<RosterLayout> measuredRosterPages() {
    const QString sans = QStringLiteral("Noto Sans CJK SC");
    const QString serif = QStringLiteral("Noto Serif CJK SC");
    // The values fill RosterLayout by position: heading, code, columns, count, numbering, family,
    // seed, ruled. The code joins grade and class, so 初一（3）, grade 7 class 3, is 73. Append new
    // pages at the end, since rosterPageKinds refers to these by index.
    return {
        {QStringLiteral("光明中学初一（3）班学生名单"), "73", 1, 36, "%1.", sans, 11},
        {QStringLiteral("七年级3班花名册"), "73", 1, 45, "%1、", serif, 12},
        {QStringLiteral("八年级二班学生名单"), "82", 3, 45, "（%1）", sans, 13},
        {QStringLiteral("实验中学初三（5）班名单"), "95", 3, 39, "%1.", serif, 14, true},
        {QStringLiteral("九年级（2）班学生名单"), "92", 3, 42, "%1", sans, 15, true},
        {QStringLiteral("初二（7）班学生名单"), "87", 1, 40, "（%1）", serif, 16},
    };
}

QStringList trickyNames() {
    return QStringLiteral(
               "周一鸣 周三丰 周日新 高一鸣 高三立 百里守约 一帆 初一晴 万俟雪 欧阳娜娜 "
               "阿卜杜·热合曼 买买提·艾力江 古丽娜尔·阿不都热依木 迪丽热巴·迪力木拉提")
        .split(QLatin1Char(' '));
}

QList<RosterPageKind> rosterPageKinds() {
    const QString sans = QStringLiteral("Noto Sans CJK SC");
    const QString serif = QStringLiteral("Noto Serif CJK SC");
    const QList<RosterLayout> upright = measuredRosterPages();
    // The layout is taken by value, so the measured page it came from stays unchanged.
    const auto varied = [](RosterLayout layout, auto change) {
        change(layout);
        return layout;
    };
    // The 14 tricky names come first on one page, numbered 1 to 14, and last on the other,
    // numbered 21 to 34. The count of 0 in those two layouts has no effect because names is set.
    QStringList tricky = trickyNames() + commonNames(16, 31);
    QStringList trickyAgain = commonNames(20, 32) + trickyNames();
    return {
        {QStringLiteral("upright"), upright},
        {QStringLiteral("two columns"),
         {{QStringLiteral("初一（4）班学生名单"), "74", 2, 40, "%1.", sans, 21},
          {QStringLiteral("八年级6班花名册"), "86", 2, 50, "%1、", serif, 22, true}}},
        {QStringLiteral("three columns"),
         {{QStringLiteral("九年级1班学生名单"), "91", 3, 45, "%1", sans, 23},
          {QStringLiteral("初三（8）班名单"), "98", 3, 54, "（%1）", serif, 24, true}}},
        {QStringLiteral("dot numbering"),
         {{QStringLiteral("初二（2）班学生名单"), "82", 1, 36, "%1·", sans, 25},
          {QStringLiteral("七年级9班学生名单"), "79", 2, 44, "%1・", serif, 26}}},
        {QStringLiteral("grade headings"),
         {{QStringLiteral("初一（3）班学生名单"), "73", 1, 30, "%1.", sans, 27},
          {QStringLiteral("初二\u3000\u3000\u3000\u3000：（5）班学生名册"), "85", 2, 40, "%1.",
           serif, 28},
          {QStringLiteral("七年级12班花名册"), "", 1, 30, "%1、", sans, 29},
          {QStringLiteral("高一（3）班学生名单"), "", 2, 40, "%1.", sans, 30},
          {QStringLiteral("2023级3班学生名单"), "", 1, 30, "（%1）", serif, 33}}},
        {QStringLiteral("tricky names"),
         {varied(RosterLayout{QStringLiteral("初一（6）班学生名单"), "76", 1, 0, "%1.", sans},
                 [&](RosterLayout& l) { l.names = tricky; }),
          varied(RosterLayout{QStringLiteral("九年级2班学生名单"), "92", 1, 0, "%1、", serif},
                 [&](RosterLayout& l) { l.names = trickyAgain; })}},
        {QStringLiteral("wide gaps"),
         {varied(upright[0], [](RosterLayout& l) { l.wideGaps = true; }),
          varied(upright[4], [](RosterLayout& l) { l.wideGaps = true; })}},
        {QStringLiteral("tilted 8°"),
         {varied(upright[0], [](RosterLayout& l) { l.tilt = 8; }),
          varied(upright[3], [](RosterLayout& l) { l.tilt = -8; })}},
        {QStringLiteral("perspective"),
         {varied(upright[1], [](RosterLayout& l) { l.perspective = true; }),
          varied(upright[2], [](RosterLayout& l) { l.perspective = true; })}},
        {QStringLiteral("turned 90°"),
         {varied(upright[0], [](RosterLayout& l) { l.turn = 90; }),
          varied(upright[2], [](RosterLayout& l) { l.turn = 270; })}},
        {QStringLiteral("upside down"),
         {varied(upright[5], [](RosterLayout& l) { l.turn = 180; })}},
    };
}

}  // namespace quorvel::test
