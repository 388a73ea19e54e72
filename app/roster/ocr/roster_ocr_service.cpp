#include "roster/ocr/roster_ocr_service.h"

#include <qcoro/qcorofuture.h>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>
#include <vector>
#include "core/white_space.h"
#include "roster/class_code_grammar.h"

namespace quorvel {

namespace {

// Ideographs, and the dots that join the parts of transliterated names (阿卜杜·热合曼):
// the middle dot, the katakana middle dot, the bullet and the hyphenation point.
#define IDEOGRAPH "\\x{4E00}-\\x{9FFF}"
#define NAME_DOT "\\x{00B7}\\x{30FB}\\x{2022}\\x{2027}"
// What stands between a number and the name after it.
#define NUMBER_SEPARATOR "\\s.．、:：()（）号" NAME_DOT
#define NUMERAL "一二三四五六七八九十百千零"

const QString kNameDots = QStringLiteral("\u00B7\u30FB\u2022\u2027");
const QString kNumerals = QStringLiteral(NUMERAL);

constexpr qsizetype kMaxName = 6;
constexpr qsizetype kMaxDottedName = 12;
// One-character elements of a row this close together (in character heights) are one name
// printed with wide spacing (张　　三).
constexpr double kWideGap = 2.0;
// Names are put in the order of their printed numbers when this share of them carries one.
constexpr double kNumberedShare = 0.8;

// Two or more ideographs; a dot only between two of them.
const QRegularExpression& cjkRun() {
    static const QRegularExpression re(
        QStringLiteral("[" IDEOGRAPH "](?:[" NAME_DOT "]?[" IDEOGRAPH "])+"));
    return re;
}

// Numbering in front of a name: 12. or （3） or 一、 or 1·. A Chinese numeral counts as a number
// only when a separator follows it, since names begin with numerals too (一帆, 百里守约).
// Captures the number.
const QRegularExpression& leadingNumbering() {
    static const QRegularExpression re(
        QStringLiteral("^[\\s.．、:：()（）]*"
                       "(?:([0-9０-９]+|[" NUMERAL "]+(?=[" NUMBER_SEPARATOR "]))"
                       "[" NUMBER_SEPARATOR "]*)?"),
        QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Words of headings, column titles and footers: a candidate that holds one anywhere is no name.
const QStringList& headingWords() {
    static const QStringList words =
        QStringLiteral(
            "姓名 名字 学号 序号 编号 顺序 性别 年级 班级 班别 班长 备注 名单 名册 学生 签名 家长 "
            "联系 电话 民族 出生 日期 地址 身份 宿舍 学校 学院 专业 成绩 科目 老师 教师 班主任 "
            "幼儿园 小学 中学 登记 记录 花名册 计数 合计 小计 人数 星期 制表 审核 批准 领导 校长 "
            "主任 职务 室号 房号 座号 排号 行号 列号")
            .split(QLatin1Char(' '));
    return words;
}

// Weekdays and grades: headings on their own, but also the start or middle of real names
// (周一鸣, 高三立, 初一晴), so only a candidate that is one of them is no name.
const QStringList& wholeHeadingWords() {
    static const QStringList words =
        QStringLiteral("周一 周二 周三 周四 周五 周六 周日 初一 初二 初三 高一 高二 高三")
            .split(QLatin1Char(' '));
    return words;
}

bool isHeading(const QString& candidate) {
    // 班 (class) marks a heading wherever it stands, except first, where it is a surname.
    if (candidate.indexOf(u'班', 1) >= 0 || wholeHeadingWords().contains(candidate))
        return true;
    return std::any_of(headingWords().begin(), headingWords().end(),
                       [&](const QString& word) { return candidate.contains(word); });
}

bool isNumeralsOnly(const QString& candidate) {
    return std::all_of(candidate.begin(), candidate.end(),
                       [](QChar c) { return kNumerals.contains(c); });
}

// Three to six times the same character: scribbles and fill characters.
bool isScribble(const QString& candidate) {
    return candidate.size() > 2 && candidate.count(candidate.front()) == candidate.size();
}

// The value of a printed number: ASCII or full-width digits, or Chinese numerals (十二, 二十三,
// 一百零五).
int numberValue(const QString& digits) {
    constexpr int kLargest = 100000;  // beyond any roster; keeps long digit runs in range
    if (digits.front().isDigit()) {
        int value = 0;
        for (QChar c : digits) value = std::min(value * 10 + c.digitValue(), kLargest);
        return value;
    }
    int value = 0, pending = 0;
    for (QChar c : digits) {
        const qsizetype digit = QStringLiteral("零一二三四五六七八九").indexOf(c);
        if (digit >= 0)
            pending = pending * 10 + int(digit);
        else {
            const int unit = c == u'十' ? 10 : c == u'百' ? 100 : 1000;
            value += std::max(pending, 1) * unit;
            pending = 0;
        }
    }
    return value + pending;
}

// What one element's text holds: its printed number, and the name after it.
struct Reading {
    std::optional<int> number;
    qsizetype nameFrom = 0;  // where the text after the numbering starts
    std::optional<QString> name;
    qsizetype nameAt = 0;  // where the name starts
};

Reading readText(const QString& text) {
    Reading reading;
    const QRegularExpressionMatch numbering = leadingNumbering().match(text);
    reading.nameFrom = numbering.capturedEnd();
    if (numbering.hasCaptured(1))
        reading.number = numberValue(numbering.captured(1));

    const QRegularExpressionMatch run = cjkRun().match(text, reading.nameFrom);
    // A line that names a class is a heading.
    if (!run.hasMatch() || headingClassCode(withoutWhiteSpace(text)))
        return reading;
    QString candidate = run.captured();
    reading.nameAt = run.capturedStart();
    const bool dotted = std::any_of(candidate.begin(), candidate.end(),
                                    [](QChar c) { return kNameDots.contains(c); });
    candidate.truncate(dotted ? kMaxDottedName : kMaxName);
    if (kNameDots.contains(candidate.back()))
        candidate.chop(1);
    if (!isHeading(candidate) && !isNumeralsOnly(candidate) && !isScribble(candidate))
        reading.name = candidate;
    return reading;
}

// One recognised element: its text with the score of each character, and its rectangle's
// centre, height and sides.
struct Elem {
    QString text;
    QList<float> scores;
    double centerX = 0;
    double centerY = 0;
    double height = 0;
    double left = 0;
    double right = 0;
    // The text after its numbering is a single ideograph, or several joined across wide gaps.
    bool spaced = false;
};

bool isIdeograph(QChar c) {
    return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF;
}

// The lowest score of text[from, from + length); 1 where the recognizer gave none.
double lowestScore(const QList<float>& scores, qsizetype from, qsizetype length) {
    double lowest = 1.0;
    for (qsizetype i = from; i < from + length && i < scores.size(); ++i)
        lowest = std::min(lowest, double(scores[i]));
    return lowest;
}

Elem elemOf(const TextElement& element) {
    const TextRect& r = element.rect;
    const QString& text = element.text;
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from).isSpace()) ++from;
    while (to > from && text.at(to - 1).isSpace()) --to;
    const bool scored = element.characterScores.size() == text.size();
    Elem elem{text.mid(from, to - from),
              scored ? element.characterScores.mid(from, to - from) : QList<float>(),
              r.left + (r.right - r.left) / 2,
              r.top + (r.bottom - r.top) / 2,
              std::abs(r.bottom - r.top),
              std::min(r.left, r.right),
              std::max(r.left, r.right)};
    const QString rest = elem.text.mid(readText(elem.text).nameFrom).trimmed();
    elem.spaced = rest.size() == 1 && isIdeograph(rest.front());
    return elem;
}

// The rows of a page: each element joins the oldest row whose first element stands within
// the tolerance of it, measured from a fixed first element so that rows do not drift. Each
// row runs left to right.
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

// Joins the characters of names printed with wide spacing: a one-character element takes in
// the bare one-character elements that follow it in its row within about two character widths.
std::vector<Elem> joinWideGaps(const std::vector<Elem>& row) {
    std::vector<Elem> joined;
    for (const Elem& element : row) {
        if (!joined.empty() && joined.back().spaced && element.text.size() == 1 && element.spaced &&
            element.left - joined.back().right <=
                kWideGap * std::max(element.height, joined.back().height)) {
            Elem& previous = joined.back();
            // Scores stay in step with the text only when both pieces have them.
            previous.scores =
                previous.scores.size() == previous.text.size() && !element.scores.isEmpty()
                    ? previous.scores + element.scores
                    : QList<float>();
            previous.text += element.text;
            previous.right = element.right;
            previous.centerX = (previous.left + previous.right) / 2;
            previous.height = std::max(previous.height, element.height);
            continue;
        }
        joined.push_back(element);
    }
    return joined;
}

// A name on the page with its printed number and where it stands.
struct Candidate {
    QString name;
    double lowestScore = 1.0;
    std::optional<int> number;
    double left = 0;
    double right = 0;
    double centerY = 0;
};

// The names of the rows in reading order. A number printed in a cell of its own belongs to the
// name right of it; lines that name a class are headings, never names.
std::vector<Candidate> candidatesOf(const std::vector<std::vector<Elem>>& rows) {
    std::vector<Candidate> candidates;
    for (const std::vector<Elem>& row : rows) {
        std::optional<int> cellNumber;
        for (const Elem& element : joinWideGaps(row)) {
            const Reading reading = readText(element.text);
            const bool numberOnly = reading.number && reading.nameFrom == element.text.size();
            if (!reading.name) {
                cellNumber = numberOnly ? reading.number : std::nullopt;
                continue;
            }
            candidates.push_back({*reading.name,
                                  lowestScore(element.scores, reading.nameAt, reading.name->size()),
                                  reading.number ? reading.number : cellNumber, element.left,
                                  element.right, element.centerY});
            cellNumber.reset();
        }
    }
    return candidates;
}

// Names in the order of their printed numbers, when most of them carry one: a page printed in
// columns is numbered down each column, while rows run across. A name whose number was not
// read follows the numbered name above it in its column (or before it in reading order).
std::vector<Candidate> inPrintedOrder(std::vector<Candidate> candidates) {
    const auto numbered = std::count_if(candidates.begin(), candidates.end(),
                                        [](const Candidate& c) { return c.number.has_value(); });
    if (numbered == 0 || double(numbered) < kNumberedShare * double(candidates.size()))
        return candidates;

    std::vector<double> keys(candidates.size());
    double previous = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& candidate = candidates[i];
        if (candidate.number) {
            previous = keys[i] = *candidate.number;
            continue;
        }
        const Candidate* above = nullptr;
        for (const Candidate& other : candidates)
            if (other.number && other.centerY < candidate.centerY && other.left < candidate.right &&
                candidate.left < other.right && (!above || other.centerY > above->centerY))
                above = &other;
        keys[i] = (above ? *above->number : previous) + 0.5;
    }
    std::vector<size_t> order(candidates.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<Candidate> sorted;
    for (size_t i : order) sorted.push_back(std::move(candidates[i]));
    return sorted;
}

// Names in the order first seen, each once, with their lowest character scores.
class NameList {
public:
    void offer(const std::optional<QString>& name, double lowestScore) {
        if (name && !m_seen.contains(*name)) {
            m_seen.insert(*name);
            m_names.append(*name);
            m_scores.append(lowestScore);
        }
    }
    const QStringList& names() const { return m_names; }
    const QList<double>& scores() const { return m_scores; }

private:
    QStringList m_names;
    QList<double> m_scores;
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
    QList<double> lineScores;  // the lowest character score of each line's elements
    std::vector<Elem> elements;
    for (const TextBlock& block : blocks) {
        for (const TextLine& line : block.lines) {
            lines.append(line.text);
            double lowest = 1.0;
            for (const TextElement& element : line.elements) {
                elements.push_back(elemOf(element));
                lowest = std::min(lowest, lowestScore(element.characterScores, 0,
                                                      element.characterScores.size()));
            }
            lineScores.append(lowest);
        }
    }

    OcrRosterResult result;
    result.rawText = lines.join(QLatin1Char('\n'));
    result.elementCount = int(elements.size());
    const std::vector<std::vector<Elem>> rows = groupRows(std::move(elements));

    result.classCode = extractClassCode(lines);
    // A heading the detector cut into pieces (初二 ｜ （5）班学生名册) is whole again in its row.
    if (!result.classCode) {
        QStringList rowTexts;
        for (const std::vector<Elem>& row : rows) {
            QString text;
            for (const Elem& element : row) text += element.text;
            rowTexts.append(text);
        }
        result.classCode = extractClassCode(rowTexts);
    }

    NameList names;
    for (const Candidate& candidate : inPrintedOrder(candidatesOf(rows)))
        names.offer(candidate.name, candidate.lowestScore);
    // Pages read character by character give no names above: take the runs of each line.
    if (names.names().isEmpty())
        for (qsizetype l = 0; l < lines.size(); ++l)
            for (const QRegularExpressionMatch& run : cjkRun().globalMatch(lines[l]))
                names.offer(cleanName(run.captured()), lineScores[l]);
    result.names = names.names();
    result.lowestScores = names.scores();
    return result;
}

std::optional<QString> RosterOcrService::cleanName(const QString& text) {
    return readText(text).name;
}

std::optional<QString> RosterOcrService::extractClassCode(const QStringList& lines) {
    for (const QString& text : lines) {
        const QString line = withoutWhiteSpace(text);
        if (line.isEmpty())
            continue;
        if (std::optional<QString> code = headingClassCode(line))
            return code;
    }
    return std::nullopt;
}

}  // namespace quorvel
