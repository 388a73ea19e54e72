#pragma once
// Writes a zip archive in memory with its entries deflated, as Office packages are: a local
// header and the data per entry, then the central directory. Names are ASCII, archives
// small (no zip64). A value with no other state, one object per thread.
#include <QByteArray>
#include <QString>

namespace quorvel {

class ZipWriter {
public:
    void add(const QString& name, const QByteArray& content);
    // The archive; the writer is spent afterwards.
    QByteArray finish();

private:
    QByteArray m_data;
    QByteArray m_directory;
    quint16 m_count = 0;
};

}  // namespace quorvel
