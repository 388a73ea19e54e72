#pragma once
// A strip across the top of a screen with a message the operator must read once (a damaged
// file kept aside), in amber, until its "知道了" button closes it. UI thread.
#include <QStringList>
#include <QWidget>

namespace quorvel {

class NoticeBanner : public QWidget {
    Q_OBJECT
public:
    // One line per notice; the banner hides itself when there is none.
    explicit NoticeBanner(const QStringList& notices, QWidget* parent = nullptr);

signals:
    // The operator closed it with "知道了".
    void dismissed();
};

}  // namespace quorvel
