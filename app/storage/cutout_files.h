#pragma once
// What the station keeps beside a saved photo lives in the hidden sub-folder ".quorvel" of the
// photo's folder, named like the photo with its own suffix: the cut-out
// (证件照_x.jpg → .quorvel/证件照_x.png) and the compliance report (.quorvel/证件照_x.json).
// Listing and printing never enter sub-folders, so these files stay out of sight.
//
// Safe on any thread; the writes are file-system work (callers on the UI thread go through
// runOffThread).
#include <QByteArray>
#include <QString>

namespace quorvel {

// The photo's side file with the given suffix (".png", ".json").
QString sideFilePathFor(const QString& photoPath, const QString& suffix);

// Writes the side file (through a temporary file renamed over the old one), or, with no bytes,
// removes one left from an earlier photo of that name, so that a photo never sits beside
// another photo's files. Throws std::runtime_error with the file system's text.
void keepSideFile(const QString& path, const QByteArray& bytes);

QString cutoutPathFor(const QString& photoPath);
void keepCutout(const QString& photoPath, const QByteArray& png);

}  // namespace quorvel
