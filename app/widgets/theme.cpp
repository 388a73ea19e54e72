#include "widgets/theme.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QPalette>

#include "core/boot_log.h"

namespace quorvel {

namespace {
constexpr QRgb kSeed = 0xFF2D6CDF;

#ifdef Q_OS_WIN
// Windows 10 and 11 have these sans-serif faces: Chinese and Latin from Microsoft YaHei UI,
// symbols such as "✓" from Segoe UI Symbol. The last two are what the Linux build draws with,
// for a Windows without the first ones (Wine shows the host's fonts). Without a list the
// toolkit takes the system's dialog font and falls back to a serif face for what it lacks.
void useSansSerifFonts() {
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("Segoe UI"), QStringLiteral("Segoe UI Symbol"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
    bootLog(QStringLiteral("font ") + QFontInfo(font).family());
}
#endif
}  // namespace

QColor primaryColor() { return QColor::fromRgba(kSeed); }

void applyTheme() {
#ifdef Q_OS_WIN
    useSansSerifFonts();
#endif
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
