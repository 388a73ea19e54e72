/*
 * Builds sheet file names: outName joins the short names and the time into a stem, and
 * sheetFileName adds number and extension.
 */
#include "pages/print_layout/state/out_name.h"

namespace quorvel {

QString sheetFileName(const QString& stem, int index, int count) {
    if (count <= 1)
        return stem + QStringLiteral(".jpg");
    // A count of 100 has three digits, so index 9 becomes "_010".
    const int digits = int(QString::number(count).size());
    return stem + QStringLiteral("_%1.jpg").arg(index + 1, digits, 10, QLatin1Char('0'));
}

QString outName(const Spec& spec, const Paper& paper, const QDateTime& localTime, int index,
                int count) {
    return sheetFileName(spec.shortName() + QLatin1Char('_') + paper.shortName() + QLatin1Char('_') +
                             localTime.toString(QStringLiteral("yyyyMMdd_HHmmss")),
                         index, count);
}

}  // namespace quorvel
