#include "updates/signature.h"

#include <QFile>

#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace meridale {

namespace {

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

constexpr qsizetype kEd25519SignatureSize = 64;

}  // namespace

bool verifyFileSignature(const QString& path, const QByteArray& signatureBase64,
                         const QByteArray& publicKeyPem) {
  const std::unique_ptr<BIO, BioFree> bio(
      BIO_new_mem_buf(publicKeyPem.constData(), static_cast<int>(publicKeyPem.size())));
  if (!bio) throw SignatureError("Out of memory reading the update key.");
  const std::unique_ptr<EVP_PKEY, KeyFree> key(
      PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
  if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
    throw SignatureError("The update key is not an Ed25519 public key.");
  }

  const auto decoded = QByteArray::fromBase64Encoding(
      signatureBase64, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != kEd25519SignatureSize) return false;

  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw SignatureError("Cannot read " + path.toStdString() + ": " +
                         file.errorString().toStdString());
  }
  // Ed25519 signs the message in one pass, so the whole file is handed over; mapped, it is not
  // copied into memory.
  const qint64 size = file.size();
  static const unsigned char empty = 0;
  const unsigned char* data = &empty;
  if (size > 0) {
    data = file.map(0, size);
    if (data == nullptr) {
      throw SignatureError("Cannot map " + path.toStdString() + ": " +
                           file.errorString().toStdString());
    }
  }
  const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    throw SignatureError("Cannot start verifying with the update key.");
  }
  const auto* signature = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
  return EVP_DigestVerify(context.get(), signature, static_cast<size_t>(decoded.decoded.size()),
                          data, static_cast<size_t>(size)) == 1;
}

}  // namespace meridale
