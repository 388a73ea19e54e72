#pragma once
// White space as names are cleaned everywhere: the regular-expression class \s with Unicode
// properties, so the full-width ideographic space U+3000 counts too.
#include <QString>

namespace quorvel {

QString withoutWhiteSpace(QString text);

}  // namespace quorvel
