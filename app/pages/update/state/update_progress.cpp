#include "pages/update/state/update_progress.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

void UpdateProgress::setValue(double value) {
    if (m_value == value)
        return;
    m_value = value;
    emit changed();
}

void UpdateProgress::markVerified() {
    m_value = 1.0;
    m_verified = true;
    emit changed();
}

QString UpdateProgress::text(const std::optional<double>& value, bool verified) {
    if (verified)
        return QStringLiteral("校验完成，正在启动安装…");
    if (!value)
        return QStringLiteral("正在连接服务器…");
    const int percent = int(std::round(std::clamp(*value * 100.0, 0.0, 100.0)));
    return QStringLiteral("正在下载… %1%").arg(percent);
}

}  // namespace quorvel
