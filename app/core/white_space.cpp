#include "core/white_space.h"

#include <QRegularExpression>

namespace quorvel {

QString withoutWhiteSpace(QString text) {
    static const QRegularExpression space(QStringLiteral("\\s"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    return text.remove(space);
}

}  // namespace quorvel
