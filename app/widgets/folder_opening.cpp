#include "widgets/folder_opening.h"

#include <QDir>
#include <QLabel>

#include "core/tasks.h"
#include "platform/open_folder.h"
#include "widgets/app_dialog.h"

namespace quorvel {

void showFolder(QWidget* anchor, const QString& folder) {
    if (openFolder(folder))
        return;
    auto* text = new QLabel(QStringLiteral("没有可以打开文件夹的程序，请在文件管理器中打开：\n") +
                            QDir::toNativeSeparators(folder));
    text->setObjectName(QStringLiteral("folderPath"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setStyleSheet(QStringLiteral("font-size: 14px; color: #1B1C20;"));
    startDetached(AppDialog::inform(anchor, QStringLiteral("无法打开文件夹"), text),
                  QStringLiteral("folder message"));
}

}  // namespace quorvel
