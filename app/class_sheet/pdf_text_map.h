#pragma once
// Qt's PDF writer gives each glyph of an embedded font the text of the lowest code point the
// font maps to it (the ToUnicode map). The CJK fonts draw a Kangxi or CJK radical and the
// ideograph it looks like with one glyph (⽣ U+2F63 and 生 U+751F, ⽇ and 日), so a sheet that
// looks right gave "学⽣" when its names were copied or searched. This points those entries
// at the ideograph, in place: the code points are the same length, so no offset in the file
// moves. Safe on any thread.
#include <QByteArray>
#include <QFont>

namespace quorvel {

// `pdf` as written by QPdfWriter with text in `font` (its family's glyphs decide which
// ideograph a radical stands for).
void mapRadicalsToIdeographs(QByteArray& pdf, const QFont& font);

}  // namespace quorvel
