/*
 * Copies the text in one pass and repeats the quote characters, so it's becomes it''s and text
 * without quotes comes back unchanged.
 */
#include "platform/powershell_quote.h"

namespace quorvel {

namespace {
bool isSingleQuote(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\'' || u == u'\u2018' || u == u'\u2019' || u == u'\u201A' || u == u'\u201B';
}
}  // namespace

QString powerShellQuoted(const QString& text) {
    QString quoted;
    quoted.reserve(text.size() + 4);
    for (const QChar c : text) {
        quoted += c;
        if (isSingleQuote(c))
            quoted += c;
    }
    return quoted;
}

}  // namespace quorvel
