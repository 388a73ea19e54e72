// Qt's own dialogs speak Chinese: once the station has installed Qt's translations, the file
// dialog's captions and the standard buttons are Simplified Chinese, not English.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "sandbox.h"
#include "station/qt_translations.h"

using namespace quorvel;

class TestQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void qtDialogsAreChinese() {
        QVERIFY(installQtTranslations());
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));

        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QStringList captions;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) captions << label->text();
        QVERIFY2(!captions.contains(QStringLiteral("Look in:")), qPrintable(captions.join('|')));
        QVERIFY2(captions.contains(QStringLiteral("查找范围：")) ||
                     captions.contains(QStringLiteral("查找位置：")),
                 qPrintable(captions.join('|')));
    }
};

QUORVEL_TEST_WIDGETS_MAIN(TestQtTranslations)
#include "tst_qt_translations.moc"
