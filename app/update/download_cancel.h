#pragma once
// The operator's way out of an installer download: whoever shows the download pulls it, the
// download listening to it stops at once. Pulled once; UI thread.
#include <QObject>

namespace quorvel {

class DownloadCancel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void cancel();
    bool isCancelled() const { return m_cancelled; }

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

}  // namespace quorvel
