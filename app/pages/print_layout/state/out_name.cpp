/*
 * Builds the export name from its arguments alone, so equal sizes within the same second give
 * equal names.
 */
#include "pages/print_layout/state/out_name.h"

namespace quorvel {

QString outName(const Spec& spec, const Paper& paper, const QDateTime& localTime) {
    return spec.shortName() + QLatin1Char('_') + paper.shortName() + QLatin1Char('_') +
           localTime.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".jpg");
}

}  // namespace quorvel
