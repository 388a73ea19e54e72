#include "widgets/captioned_picker_accessible.h"

#include <QAccessibleWidget>
#include <QComboBox>

namespace quorvel {

namespace {

const char* const kMark = "captionedPicker";

class CaptionedPickerAccessible : public QAccessibleWidget {
public:
    explicit CaptionedPickerAccessible(QComboBox* picker)
        : QAccessibleWidget(picker, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return picker()->currentText();
        return QAccessibleWidget::text(t);  // the caption, set as the accessible name
    }
    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << pressAction() << showMenuAction();
    }
    void doAction(const QString& action) override {
        if (action == pressAction() || action == showMenuAction())
            picker()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* picker() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* captionedPickers(const QString& className, QObject* object) {
    if (className == QLatin1String("QComboBox") && object && object->property(kMark).toBool())
        return new CaptionedPickerAccessible(static_cast<QComboBox*>(object));
    return nullptr;
}

}  // namespace

void markCaptionedPicker(QComboBox* picker) {
    static const bool installed = [] {
        QAccessible::installFactory(captionedPickers);
        return true;
    }();
    (void)installed;
    picker->setProperty(kMark, true);
}

}  // namespace quorvel
