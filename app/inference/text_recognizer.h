#pragma once
// The on-device text recognizer for Chinese script: PP-OCRv4 detection finds the text lines
// of a page, each is cut along its rotated rectangle, and PP-OCRv4 recognition reads it.
// Pages photographed tilted, turned by a quarter or upside down are read as if upright: the
// lines' direction comes from the boxes, and which way round they read from a few of the
// longest lines read both ways.
// Results come as blocks of lines of elements; every detected line is one block holding one
// line holding one element, with the line's text and its axis-parallel rectangle in pixels of
// the page as read: the image as decoded (EXIF orientation applied), turned upright and, when
// tilted by a degree or more, levelled. Blocks run top to bottom, lines that start at the same
// height left to right. Lines read with a mean character score below 0.5 are left out.
//
// The models are loaded by the first recognizer of the process and shared by all later ones;
// runs are serialised, so recognizers may be used from any thread, one run at a time. A
// recognizer is meant for one call: create it, recognize, let it go (which closes it).
#include <QList>
#include <QString>
#include <memory>
#include <stdexcept>

namespace quorvel {

struct TextRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

struct TextElement {
    QString text;
    TextRect rect;
    // The recognizer's score (0 to 1) of the character each UTF-16 unit of `text` belongs to:
    // as many as text.size(), or none when not known.
    QList<float> characterScores;
};

struct TextLine {
    QString text;
    TextRect rect;
    QList<TextElement> elements;
};

struct TextBlock {
    QList<TextLine> lines;
};

// A failure of the recognizer: what() describes it, where() names the step that failed
// (operator-facing, Chinese).
class TextRecognitionError : public std::runtime_error {
public:
    TextRecognitionError(const std::string& what, QString where)
        : std::runtime_error(what), m_where(std::move(where)) {}
    const QString& where() const { return m_where; }

private:
    QString m_where;
};

class TextRecognizer {
public:
    // Loads the shared models when no recognizer has loaded them yet. Throws
    // TextRecognitionError when they cannot be loaded (a later recognizer tries again).
    TextRecognizer();
    ~TextRecognizer();
    TextRecognizer(const TextRecognizer&) = delete;
    TextRecognizer& operator=(const TextRecognizer&) = delete;

    // Loads the shared models now when no recognizer has loaded them yet (ahead of the first
    // page, off the UI thread). Throws TextRecognitionError as the constructor does.
    static void loadModels();

    // Reads the image file. Throws TextRecognitionError when the file cannot be read or
    // decoded and when a model run fails.
    QList<TextBlock> recognize(const QString& imagePath);

private:
    class Engine;
    std::shared_ptr<Engine> m_engine;
};

}  // namespace quorvel
