#pragma once
// The dialogs in which the roster screens report what recognition could not do: no text at
// all, the recognizer's error, and the diagnostics with the raw recognised text. Each is
// modal with one "确定" button and is awaited until closed. UI thread only.
#include <qcoro/qcorotask.h>
#include <QString>

class QWidget;

namespace quorvel {

// "没识别到任何文字": the image fitted inside a box 160 pixels high, then `advice` in 13-pixel
// type (the screens word their advice differently).
QCoro::Task<> showNoTextDialog(QWidget* parent, QString imagePath, QString advice);

// "识别失败": the error text in 12-pixel type, scrollable.
QCoro::Task<> showOcrError(QWidget* parent, QString error);

// "识别诊断": the error in red (only when there is one), the element count, and the raw text
// in a bordered scrollable box 200 pixels high ("(空)" when empty).
QCoro::Task<> showDebugDialog(QWidget* parent, QString error, QString rawText, int elementCount);

}  // namespace quorvel
