#include "core/sha256.h"

#ifdef QUORVEL_HAVE_LIBCRYPTO
#include <openssl/evp.h>
#else
#include <QCryptographicHash>
#endif

namespace quorvel {

#ifdef QUORVEL_HAVE_LIBCRYPTO
struct Sha256::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : m_state(std::make_unique<State>()) {
    EVP_DigestInit_ex(m_state->context, EVP_sha256(), nullptr);
}

void Sha256::addData(QByteArrayView bytes) {
    EVP_DigestUpdate(m_state->context, bytes.data(), size_t(bytes.size()));
}

QString Sha256::hexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_state->context, digest, &length);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}
#else
struct Sha256::State {
    QCryptographicHash hash{QCryptographicHash::Sha256};
};

Sha256::Sha256() : m_state(std::make_unique<State>()) {}

void Sha256::addData(QByteArrayView bytes) { m_state->hash.addData(bytes); }

QString Sha256::hexDigest() { return QString::fromLatin1(m_state->hash.result().toHex()); }
#endif

Sha256::~Sha256() = default;

}  // namespace quorvel
