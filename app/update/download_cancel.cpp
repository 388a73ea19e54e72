/*
 * One-shot cancel: the flag is set before the signal goes out.
 */
#include "update/download_cancel.h"

namespace quorvel {

void DownloadCancel::cancel() {
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelled();
}

}  // namespace quorvel
