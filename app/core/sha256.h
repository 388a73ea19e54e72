#pragma once
// A SHA-256 digest fed chunk by chunk. Where the build has OpenSSL's libcrypto (which Qt's TLS
// loads anyway) its assembly implementation serves, about three times as fast as
// QCryptographicHash on these machines; elsewhere QCryptographicHash does. One thread at a time.
#include <QByteArrayView>
#include <QString>
#include <memory>

namespace quorvel {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void addData(QByteArrayView bytes);
    // 64 lowercase hexadecimal digits of everything added.
    QString hexDigest();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace quorvel
