#pragma once
// Where a saved photo's cut-out lives: in the hidden sub-folder ".quorvel" of the photo's
// folder, named like the photo with ".png" (证件照_x.jpg → .quorvel/证件照_x.png). Listing and
// printing never enter sub-folders, so the cut-outs stay out of sight.
//
// Safe on any thread; the writes are file-system work (callers on the UI thread go through
// runOffThread).
#include <QByteArray>
#include <QString>

namespace quorvel {

QString cutoutPathFor(const QString& photoPath);

// Writes the cut-out for the photo (through a temporary file renamed over the old one), or,
// with no bytes, removes a cut-out left from an earlier photo of that name, so that a photo
// never sits beside another photo's cut-out. Throws std::runtime_error with the file system's
// text.
void keepCutout(const QString& photoPath, const QByteArray& png);

}  // namespace quorvel
