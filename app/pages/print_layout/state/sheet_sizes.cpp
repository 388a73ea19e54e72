/*
 * Builds each size table on its first call and returns that same constant list afterwards, so
 * pointers to entries stay valid.
 */
#include "pages/print_layout/state/sheet_sizes.h"

namespace quorvel {

const QList<Paper>& papers() {
    // The 6寸 sheet is 152 × 102 mm, its printer paper 152.4 × 101.6 mm.
    static const QList<Paper> table{
        {{QStringLiteral("6寸 152×102mm"), 152, 102}, 6 * 25.4, 4 * 25.4},
        {{QStringLiteral("A4 210×297mm"), 210, 297}, 210, 297},
    };
    return table;
}

const QList<Spec>& specs() {
    static const QList<Spec> table{
        {{QStringLiteral("1寸 25×35mm"), 25, 35}},
        {{QStringLiteral("2寸 35×49mm"), 35, 49}},
        {{QStringLiteral("小2寸 33×48mm"), 33, 48}},
    };
    return table;
}

}  // namespace quorvel
