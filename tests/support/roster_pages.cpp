#include "roster_pages.h"

#include <QFont>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>

namespace quorvel::test {

namespace {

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

QFont font(const QString& family, int pixels, bool bold = false) {
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

}  // namespace

QStringList commonNames(int count, quint32 seed) {
    QRandomGenerator random(seed);
    const auto pick = [&random](const QString& from) {
        return from.at(random.bounded(int(from.size())));
    };
    QStringList names;
    QSet<QString> seen;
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

RosterPage paintRosterPage(const RosterLayout& layout) {
    const QStringList names = commonNames(layout.count, layout.seed);
    const int rows = (layout.count + layout.columns - 1) / layout.columns;
    const int rowHeight = (kNamesBottom - kNamesTop) / rows;
    const int columnWidth = (kWidth - 2 * kMargin) / layout.columns;
    const int namePixels = std::min(44, rowHeight * 7 / 10);

    RosterPage page{QImage(kWidth, kHeight, QImage::Format_RGB32), {}};
    page.image.fill(Qt::white);
    QPainter painter(&page.image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);

    painter.setFont(font(layout.family, 46, true));
    painter.drawText(QRect(0, 60, kWidth, 80), Qt::AlignCenter, layout.heading);
    painter.setFont(font(layout.family, 26));
    painter.drawText(QRect(kMargin, 160, kWidth - 2 * kMargin, 50), Qt::AlignVCenter,
                     QStringLiteral("班主任：李老师            人数：%1").arg(layout.count));
    painter.setFont(font(layout.family, 26, true));
    for (int c = 0; c < layout.columns; ++c)
        painter.drawText(QRect(kMargin + c * columnWidth + 20, 220, columnWidth, 50),
                         Qt::AlignVCenter, QStringLiteral("序号    姓名"));

    // Numbered down each column, as rosters are printed; read across, as the station reads.
    painter.setFont(font(layout.family, namePixels));
    for (int i = 0; i < layout.count; ++i) {
        const int column = i / rows;
        const int row = i % rows;
        painter.drawText(QRect(kMargin + column * columnWidth + 20, kNamesTop + row * rowHeight,
                               columnWidth, rowHeight),
                         Qt::AlignVCenter,
                         layout.numbering.arg(i + 1) + QStringLiteral(" ") + names[i]);
    }
    if (layout.ruled) {
        painter.setPen(QPen(Qt::black, 2));
        for (int row = 0; row <= rows; ++row) {
            const int y = kNamesTop + row * rowHeight;
            painter.drawLine(kMargin, y, kWidth - kMargin, y);
        }
        painter.setPen(Qt::black);
    }
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < layout.columns; ++column)
            if (column * rows + row < layout.count)
                page.names.append(names[column * rows + row]);

    painter.setFont(font(layout.family, 24));
    painter.drawText(QRect(kMargin, kHeight - 90, kWidth - 2 * kMargin, 50), Qt::AlignVCenter,
                     QStringLiteral("制表日期：2024年9月1日"));
    return page;
}

QList<RosterLayout> measuredRosterPages() {
    const QString sans = QStringLiteral("Noto Sans CJK SC");
    const QString serif = QStringLiteral("Noto Serif CJK SC");
    return {
        {QStringLiteral("光明中学初一（3）班学生名单"), "73", 1, 36, "%1.", sans, 11},
        {QStringLiteral("七年级3班花名册"), "73", 1, 45, "%1、", serif, 12},
        {QStringLiteral("八年级二班学生名单"), "82", 3, 45, "（%1）", sans, 13},
        {QStringLiteral("实验中学初三（5）班名单"), "95", 3, 39, "%1.", serif, 14, true},
        {QStringLiteral("九年级（2）班学生名单"), "92", 3, 42, "%1", sans, 15, true},
        {QStringLiteral("初二（7）班学生名单"), "87", 1, 40, "（%1）", serif, 16},
    };
}

}  // namespace quorvel::test
