#pragma once
// The progress of one installer download as the progress dialog shows it: absent until the
// first report, then received ÷ announced length, 1.0 once the last byte has arrived, and
// verified once the package's digest has matched. Made for one download and dropped when it
// fails. UI thread.
#include <QObject>
#include <QString>
#include <optional>

namespace quorvel {

class UpdateProgress : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<double>& value() const { return m_value; }
    bool verified() const { return m_verified; }
    void setValue(double value);
    // The digest matched: the value becomes 1.0 and the text says so.
    void markVerified();

    // "校验完成，正在启动安装…" once verified; before that "正在连接服务器…" while absent, otherwise
    // "正在下载… P%" with P the value in percent, clamped to 0…100 and rounded half away from
    // zero.
    static QString text(const std::optional<double>& value, bool verified);

signals:
    void changed();

private:
    std::optional<double> m_value;
    bool m_verified = false;
};

}  // namespace quorvel
