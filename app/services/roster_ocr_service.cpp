#include "services/roster_ocr_service.h"

#include <qcoro/qcorofuture.h>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>
#include <vector>
#include "platform/white_space.h"

namespace quorvel {

namespace {

// Two to six CJK ideographs, middle dots or bullets (the dots join transliterated names).
const QRegularExpression& cjkRun() {
    static const QRegularExpression re(
        QStringLiteral("[\\x{4E00}-\\x{9FFF}\\x{00B7}\\x{2022}]{2,6}"));
    return re;
}

// Numbering in front of a name: 12. or （3） or 一、
const QRegularExpression& leadingNumbering() {
    static const QRegularExpression re(
        QStringLiteral("^[0-9０-９一二三四五六七八九十百千零\\s\\.．、:：()（）]+"),
        QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Words that mark headings, column titles and footers; tested in this order.
const QStringList& stopWords() {
    static const QStringList words =
        QStringLiteral(
            "姓名 名字 学号 序号 编号 顺序 性别 年级 班级 班别 备注 名单 签名 家长 联系 电话 民族 "
            "出生 日期 地址 身份 宿舍 学校 学院 专业 成绩 科目 老师 教师 班主任 幼儿园 小学 中学 "
            "登记 记录 花名册 计数 合计 小计 人数 星期 周一 周二 周三 周四 周五 周六 周日 星期一 "
            "星期二 星期三 星期四 星期五 星期六 星期日 制表 审核 批准 领导 校长 主任 职务 室号 "
            "房号 座号 排号 行号 列号")
            .split(QLatin1Char(' '));
    return words;
}

// A digit character: ASCII 1–9 or the numerals 一 to 九, and its digit.
QString digitClass() {
    return QStringLiteral("[1-9一二三四五六七八九]");
}

QChar digitOf(QChar character) {
    const qsizetype numeral = QStringLiteral("一二三四五六七八九").indexOf(character);
    return numeral >= 0 ? QChar(int(u'1' + numeral)) : character;
}

QChar digitOf(const QString& captured) {
    return digitOf(captured.front());
}

const QRegularExpression& juniorGrade() {
    static const QRegularExpression re(QStringLiteral("初([一二三])"));
    return re;
}

const QRegularExpression& juniorClass() {
    static const QRegularExpression re(QStringLiteral("[(（]?(%1)[)）]?班").arg(digitClass()));
    return re;
}

const QRegularExpression& gradeAndClass() {
    static const QRegularExpression re(
        QStringLiteral("(%1)年?级?[(（．.、\\-]?(%1)[)）]?班").arg(digitClass()));
    return re;
}

const QRegularExpression& dotted() {
    static const QRegularExpression re(QStringLiteral("([1-9])[\\.．、\\-—]([1-9])(?![0-9])"));
    return re;
}

// The code one line names, every form giving two digits 1–9.
std::optional<QString> classCodeOf(const QString& line) {
    const QRegularExpressionMatch grade = juniorGrade().match(line);
    if (grade.hasMatch()) {
        const QRegularExpressionMatch cls = juniorClass().match(line);
        // 初一, 初二 and 初三 are grades 7, 8 and 9.
        if (cls.hasMatch())
            return QString(QChar(u'6' + digitOf(grade.captured(1)).digitValue())) +
                   digitOf(cls.captured(1));
    }
    if (line.contains(u'班')) {
        const QRegularExpressionMatch both = gradeAndClass().match(line);
        if (both.hasMatch())
            return QString(digitOf(both.captured(1))) + digitOf(both.captured(2));
    }
    if (line.contains(u'班') || line.contains(QStringLiteral("年级"))) {
        const QRegularExpressionMatch pair = dotted().match(line);
        if (pair.hasMatch())
            return pair.captured(1) + pair.captured(2);
    }
    return std::nullopt;
}

// One recognised element: its text and the centre and height of its rectangle.
struct Elem {
    QString text;
    double centerX = 0;
    double centerY = 0;
    double height = 0;
};

// The rows of a page: each element joins the oldest row whose first element stands within
// the tolerance of it, measured from a fixed first element so that rows do not drift.
std::vector<std::vector<Elem>> groupRows(std::vector<Elem> elements) {
    double typical = 24;
    if (!elements.empty()) {
        std::vector<double> heights;
        for (const Elem& element : elements) heights.push_back(element.height);
        std::sort(heights.begin(), heights.end());
        typical = std::clamp(heights[heights.size() / 2], 12.0, 200.0);
    }
    const double tolerance = std::clamp(0.6 * typical, 16.0, 120.0);

    std::stable_sort(elements.begin(), elements.end(),
                     [](const Elem& a, const Elem& b) { return a.centerY < b.centerY; });
    std::vector<std::vector<Elem>> rows;
    for (Elem& element : elements) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::vector<Elem>& r) {
            return std::abs(r.front().centerY - element.centerY) <= tolerance;
        });
        if (row == rows.end())
            rows.push_back({std::move(element)});
        else
            row->push_back(std::move(element));
    }
    for (std::vector<Elem>& row : rows)
        std::stable_sort(row.begin(), row.end(),
                         [](const Elem& a, const Elem& b) { return a.centerX < b.centerX; });
    return rows;
}

// Names in the order first seen, each once.
class NameList {
public:
    void offer(const QString& text) {
        const std::optional<QString> name = RosterOcrService::cleanName(text);
        if (name && !m_seen.contains(*name)) {
            m_seen.insert(*name);
            m_names.append(*name);
        }
    }
    const QStringList& names() const { return m_names; }

private:
    QStringList m_names;
    QSet<QString> m_seen;
};

// What the recognizer thread hands back: the blocks, or the finished failure.
struct Recognition {
    QList<TextBlock> blocks;
    std::optional<OcrRosterResult> failure;
};

OcrRosterResult failedIn(const QString& description, const QString& where) {
    return OcrRosterResult::failure(description + QStringLiteral("\n出错步骤：") + where);
}

// Runs on a pool thread; nothing it throws leaves it. The recognizer is let go at the end of
// its scope, before the result travels back.
Recognition runRecognizer(const QString& imagePath) {
    const QString recognizing = QStringLiteral("文字识别");
    try {
        TextRecognizer recognizer;
        if (!QFileInfo(imagePath).isFile())
            return {{}, OcrRosterResult::failure(QStringLiteral("文件不存在: ") + imagePath)};
        return {recognizer.recognize(imagePath), std::nullopt};
    } catch (const TextRecognitionError& e) {
        return {{}, failedIn(QString::fromStdString(e.what()), e.where())};
    } catch (const std::exception& e) {
        return {{}, failedIn(QString::fromStdString(e.what()), recognizing)};
    } catch (...) {
        return {{}, failedIn(QStringLiteral("未知错误"), recognizing)};
    }
}

}  // namespace

OcrRosterResult OcrRosterResult::failure(const QString& error) {
    OcrRosterResult result;
    result.error = error;
    return result;
}

RosterOcrService& RosterOcrService::instance() {
    static RosterOcrService service;
    return service;
}

QCoro::Task<OcrRosterResult> RosterOcrService::recognize(QString imagePath) {
    // The future is made in a statement of its own: built with GCC 12, a lambda made inside
    // the co_await expression reached the pool thread with a broken capture.
    const QFuture<Recognition> running = QtConcurrent::run(runRecognizer, imagePath);
    Recognition recognition = co_await running;
    if (recognition.failure)
        co_return *recognition.failure;
    try {
        co_return readRoster(recognition.blocks);
    } catch (const std::exception& e) {
        co_return failedIn(QString::fromStdString(e.what()), QStringLiteral("整理名单"));
    }
}

OcrRosterResult RosterOcrService::readRoster(const QList<TextBlock>& blocks) {
    QStringList lines;
    std::vector<Elem> elements;
    for (const TextBlock& block : blocks) {
        for (const TextLine& line : block.lines) {
            lines.append(line.text);
            for (const TextElement& element : line.elements) {
                const TextRect& r = element.rect;
                elements.push_back({element.text, r.left + (r.right - r.left) / 2,
                                    r.top + (r.bottom - r.top) / 2, std::abs(r.bottom - r.top)});
            }
        }
    }

    OcrRosterResult result;
    result.rawText = lines.join(QLatin1Char('\n'));
    result.classCode = extractClassCode(lines);
    result.elementCount = int(elements.size());

    NameList names;
    for (const std::vector<Elem>& row : groupRows(std::move(elements)))
        for (const Elem& element : row) names.offer(element.text);
    // Pages read character by character give no names above: take the runs of each line.
    if (names.names().isEmpty())
        for (const QString& line : lines)
            for (const QRegularExpressionMatch& run : cjkRun().globalMatch(line))
                names.offer(run.captured());
    result.names = names.names();
    return result;
}

std::optional<QString> RosterOcrService::cleanName(const QString& text) {
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch numbering = leadingNumbering().match(trimmed);
    const QRegularExpressionMatch run =
        cjkRun().match(trimmed, numbering.hasMatch() ? numbering.capturedEnd() : 0);
    if (!run.hasMatch())
        return std::nullopt;
    const QString candidate = run.captured();
    for (const QString& word : stopWords())
        if (candidate.contains(word))
            return std::nullopt;
    if (candidate.size() > 2 && candidate.count(candidate.front()) == candidate.size())
        return std::nullopt;
    return candidate;
}

std::optional<QString> RosterOcrService::extractClassCode(const QStringList& lines) {
    for (const QString& text : lines) {
        const QString line = withoutWhiteSpace(text);
        if (line.isEmpty())
            continue;
        if (std::optional<QString> code = classCodeOf(line))
            return code;
    }
    return std::nullopt;
}

}  // namespace quorvel
