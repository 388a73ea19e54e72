#pragma once
// The small view pieces of the capture screen's side panel: a section title with its accent
// bar, a full-width flat button, an information row, and the mode card. Each has its sizes
// for the smallest window and grows with the panel's scale (setScale, 1 at first). UI thread
// only.
#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

#include "widgets/line_icons.h"

namespace quorvel {

// A style sheet whose pixel sizes are written {N}: N pixels at scale 1, N × scale later.
void setScaledStyle(QWidget* widget, const QString& sheet);
// A layout's margins and spacing at scale 1, grown with the scale later.
void setScaledSpacing(QLayout* layout, const QMargins& margins, int spacing);
// Every piece below `root` at `scale` (≥ 1): the scaled style sheets, layouts and the pieces'
// own sizes.
void applyPanelScale(QWidget* root, double scale);

// A short vertical accent bar in the theme's blue, then the text in bold.
class SectionTitle : public QWidget {
    Q_OBJECT
public:
    explicit SectionTitle(const QString& text, QWidget* parent = nullptr);
    void setScale(double scale);

private:
    QWidget* m_bar;
};

// A full-width flat button, the icon and the label centred in one row.
class PanelButton : public QPushButton {
    Q_OBJECT
public:
    PanelButton(LineIcon icon, const QString& label, std::function<void()> onTap,
                QWidget* parent = nullptr);
    void setScale(double scale);

private:
    LineIcon m_icon;
};

// One line in a rounded box: icon, label, then the value right-aligned, cut with an ellipsis
// when too long.
class SideInfoRow : public QWidget {
    Q_OBJECT
public:
    SideInfoRow(LineIcon icon, const QString& label, QWidget* parent = nullptr);
    void setValue(const QString& value);
    QString value() const { return m_value; }
    void setScale(double scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LineIcon m_icon;
    QString m_label;
    QString m_value;
    double m_scale = 1;
};

// A rounded box with the icon, the bold title and a subtitle of at most two lines. Selected,
// it is tinted with its accent colour, framed in it and shows a check mark at its right end;
// changes of appearance animate over 150 ms. Its accessible name is its title.
class ModeCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 150;

    ModeCard(LineIcon icon, const QString& title, QColor accent, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool selected() const { return m_selected; }
    void setSubtitle(const QString& subtitle);
    QString subtitle() const { return m_subtitle; }
    QSize sizeHint() const override;
    void setScale(double scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LineIcon m_icon;
    QColor m_accent;
    QString m_subtitle;
    bool m_selected = false;
    double m_tint = 0;  // 0 neutral … 1 selected, animated
    double m_scale = 1;
    QVariantAnimation m_animation;
};

}  // namespace quorvel
