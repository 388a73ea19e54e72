/*
 * Paints a class's entries into an in-memory PDF, page by page, and then corrects the text map in
 * the finished bytes. classSheetPdf builds the title and the counts line once, and drawPage
 * repeats them on the pages and hands its slice of the entries to drawCell. Positions come from
 * the layout functions in millimetres and are turned into device pixels by px, which is right only
 * while the writer runs at kDpi. Painter pen, brush and font are shared state, so the helpers set
 * what they need before they draw.
 */
#include "class_sheet/class_sheet_pdf.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

#include "class_sheet/class_sheet_layout.h"
#include "class_sheet/pdf_text_map.h"
#include "roster/class_code_text.h"

namespace quorvel {

namespace layout = class_sheet_layout;

namespace {

constexpr int kDpi = 300;
const QColor kInk(0x1B, 0x1B, 0x1F);
const QColor kGrey(0x6B, 0x6F, 0x7A);
const QColor kFrame(0x9A, 0x9D, 0xA8);
const QColor kAmber(0xE0, 0x8A, 0x00);

// An inch is 25.4 mm, so at 300 dpi a 24 mm photo width becomes about 283.5 pixels.
double px(double mm) { return mm * kDpi / 25.4; }

QRectF px(const QRectF& mm) { return {px(mm.x()), px(mm.y()), px(mm.width()), px(mm.height())}; }

// Text `mm` millimetres high in the Chinese fonts each platform has.
QFont sheetFont(double mm, bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("SimHei"), QStringLiteral("WenQuanYi Zen Hei")});
    // The size is set in pixels rather than points so that text scales with the millimetre boxes:
    // 3.2 mm becomes 37.8, rounded to 38 pixels.
    font.setPixelSize(qRound(px(mm)));
    font.setBold(bold);
    return font;
}

void drawLine(QPainter& painter, const QRectF& mm, const QString& text, const QFont& font,
              const QColor& colour, Qt::Alignment align = Qt::AlignHCenter | Qt::AlignVCenter) {
    painter.setFont(font);
    painter.setPen(colour);
    const QRectF box = px(mm);
    painter.drawText(box, int(align),
                     QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width()));
}

// The failed checks, whole labels filling the first line, the rest on the second (its end
// elided when even that is too short).
void drawChecks(QPainter& painter, const QRectF& mm, const QStringList& labels) {
    const QFont font = sheetFont(2.4);
    const QFontMetricsF metrics(font);
    const QRectF box = px(mm);
    const QString separator = QStringLiteral("、");
    QString first = QStringLiteral("⚠ ");
    int taken = 0;
    for (; taken < labels.size(); ++taken) {
        const QString longer = first + (taken ? separator : QString()) + labels[taken];
        // The first label is taken even when it is too wide, and is elided below. Without the test
        // on `taken`, a long label would leave the warning sign alone on the first line.
        if (taken && metrics.horizontalAdvance(longer) > box.width())
            break;
        first = longer;
    }
    const QStringList rest = labels.mid(taken);
    // The box holds two lines, so its upper half is the first line and the same rectangle moved
    // down by its own height is the second.
    const QRectF line(box.left(), box.top(), box.width(), box.height() / 2);
    painter.setFont(font);
    painter.setPen(kAmber);
    painter.drawText(line, int(Qt::AlignCenter),
                     metrics.elidedText(first, Qt::ElideRight, box.width()));
    if (!rest.isEmpty())
        painter.drawText(line.translated(0, line.height()), int(Qt::AlignCenter),
                         metrics.elidedText(rest.join(separator), Qt::ElideRight, box.width()));
}

void drawEmptyFrame(QPainter& painter, const QRectF& frame, const QString& text) {
    QPen pen(kFrame, px(0.35), Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    painter.setFont(sheetFont(4.5, true));
    painter.setPen(kFrame);
    painter.drawText(frame, Qt::AlignCenter, text);
}

void drawCell(QPainter& painter, int index, const PhotoDayEntry& entry) {
    const QRectF frame = px(layout::photoRect(index));
    if (!entry.photographed()) {
        drawEmptyFrame(painter, frame, QStringLiteral("未拍"));
    } else {
        // Reading photoLabel here relies on photographed() being true only when it holds a path.
        QImageReader reader(*entry.student.photoLabel);
        const QImage photo = reader.read();
        // A photo that is recorded but cannot be read gets its own wording, so it is not mistaken
        // for a student who was never photographed. The sheet is still produced.
        if (photo.isNull()) {
            drawEmptyFrame(painter, frame, QStringLiteral("照片缺失"));
        } else {
            // The image is stretched to fill the frame, so its proportions are kept only if it is
            // 7:9 like the frame.
            painter.drawImage(frame, photo);
            painter.setPen(QPen(kFrame, px(0.2)));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(frame);
        }
    }
    const QStringList failed = entry.failedChecks();
    // Comparing the optional with false is deliberate: an empty optional is not equal to false, so
    // a photo without a report gets no amber frame, whereas `!entry.checksPassed()` would also be
    // true for it.
    if (entry.photographed() && entry.checksPassed() == false) {
        painter.setPen(QPen(kAmber, px(0.9)));
        painter.setBrush(Qt::NoBrush);
        // The pen is 0.9 mm wide and centred on its path, so moving the path out by half of that
        // puts the whole amber band outside the photo and covers none of the face.
        painter.drawRect(frame.adjusted(-px(0.45), -px(0.45), px(0.45), px(0.45)));
        drawChecks(painter, layout::checksLineRect(index), failed);
    }
    const Student& s = entry.student;
    drawLine(painter, layout::nameLineRect(index), s.seqPadded() + QStringLiteral(" ") + s.name,
             sheetFont(3.2, true), kInk);
    drawLine(painter, layout::idLineRect(index),
             QStringLiteral("学号 ") + s.studentId.value_or(QStringLiteral("—")), sheetFont(2.8),
             kGrey);
}

void drawPage(QPainter& painter, const QList<PhotoDayEntry>& entries, int page, int pages,
              const QString& title, const QString& subtitle) {
    drawLine(painter, layout::titleRect(), title, sheetFont(6, true), kInk);
    drawLine(painter, layout::subtitleRect(), subtitle, sheetFont(3.2), kGrey);
    // Entries are numbered across the class but cells within a page: on page 1 (the second) entry
    // 30 goes to cell 0. With no entries the loop does nothing and the page still gets its title
    // and footer.
    const int first = page * layout::kCellsPerPage;
    for (int i = first; i < std::min<int>(entries.size(), first + layout::kCellsPerPage); ++i)
        drawCell(painter, i - first, entries[i]);
    const QRectF footer = layout::footerRect();
    drawLine(painter, footer, QStringLiteral("班主任签字：________"), sheetFont(4.2), kInk,
             Qt::AlignLeft | Qt::AlignVCenter);
    drawLine(painter, footer, QStringLiteral("第 %1 / %2 页").arg(page + 1).arg(pages),
             sheetFont(3.2), kGrey, Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace

QString schoolYearOf(const QDate& date) {
    // January to August belong to the school year begun the autumn before: 2 January 2027 gives
    // 2026—2027, 1 September 2027 gives 2027—2028.
    const int start = date.month() >= 9 ? date.year() : date.year() - 1;
    return QStringLiteral("%1—%2学年").arg(start).arg(start + 1);
}

QByteArray classSheetPdf(const QList<PhotoDayEntry>& entries, const QString& classCode,
                         const QDate& date) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QString title = schoolYearOf(date) + QStringLiteral(" ") + className(classCode) +
                          QStringLiteral(" 照片核对表");
    const PhotoDayCounts counts = countsOf(entries);
    QString subtitle = QStringLiteral("日期：%1　共 %2 人　已拍 %3 人　未拍 %4 人")
                           .arg(date.toString(QStringLiteral("yyyy年M月d日")))
                           .arg(counts.students)
                           .arg(counts.photographed)
                           .arg(counts.students - counts.photographed);
    if (counts.flagged)
        subtitle += QStringLiteral("　需复核 %1 人").arg(counts.flagged);
    subtitle += QStringLiteral("　请核对每张照片与下方姓名是否为同一人");
    {
        // The writer lives in this inner block so that it is destroyed, and the file complete,
        // before the bytes are edited below.
        QPdfWriter writer(&buffer);
        writer.setResolution(kDpi);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // With zero margins the painter's origin is the corner of the paper, which is where the
        // layout measures from.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Quorvel"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("无法生成核对表");
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const int pages = layout::pageCount(int(entries.size()));
        for (int page = 0; page < pages; ++page) {
            // The writer already stands on its first page once painting begins, so asking for a
            // new one at page 0 would leave a blank sheet in front.
            if (page > 0)
                writer.newPage();
            drawPage(painter, entries, page, pages, title, subtitle);
        }
        painter.end();
    }
    // Glyph numbers do not depend on the font size, so any size of the sheet's font will do here.
    mapRadicalsToIdeographs(bytes, sheetFont(3));
    return bytes;
}

}  // namespace quorvel
