#pragma once
// Text inside a PowerShell single-quoted string. Pure, any thread.
#include <QString>

namespace quorvel {

// The text with every character PowerShell reads as a single quote doubled: the apostrophe
// and the typographic quotes U+2018, U+2019, U+201A and U+201B. Put between two apostrophes,
// the result is read back as exactly the text, whatever it holds.
QString powerShellQuoted(const QString& text);

}  // namespace quorvel
