#include "widgets/theme.h"

#include <QApplication>
#include <QPalette>

namespace quorvel {

namespace {
constexpr QRgb kSeed = 0xFF2D6CDF;
}  // namespace

QColor primaryColor() { return QColor::fromRgba(kSeed); }

void applyTheme() {
    QApplication::setApplicationDisplayName(QString());
    QPalette palette = QApplication::palette();
    const QColor primary = primaryColor();
    palette.setColor(QPalette::Window, QColor(0xF8, 0xF9, 0xFF));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, primary);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Button, primary.lighter(185));
    palette.setColor(QPalette::Link, primary);
    QApplication::setPalette(palette);
    qApp->setStyleSheet(QStringLiteral(
                            "QPushButton[filled=\"true\"] { background: %1; color: white; border: none;"
                            " border-radius: 20px; min-height: 48px; padding: 0 16px; font-size: 15px; }"
                            "QPushButton[filled=\"true\"]:disabled { background: #C5CAD6; }")
                            .arg(primary.name()));
}

}  // namespace quorvel
