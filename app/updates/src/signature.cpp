/*
 * Decides whether a downloaded file is the release its signature was made for. The signature
 * covers a short text statement with the version, the file name and the file's SHA-512, not the
 * file itself. `verifyReleaseSignature` rebuilds that statement from what the caller expects and
 * checks it with OpenSSL. It returns false for a signature or name that does not fit and throws
 * when the check cannot be carried out.
 */
#include "updates/signature.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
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

// A line of the statement holds no line break, nor any other control character.
bool isOneLine(QStringView text) {
  return !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) {
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
  });
}

}  // namespace

// The signing side must produce these exact bytes, with lowercase hex and the final line break.
// Any change here makes existing signatures fail.
QByteArray releaseStatement(const std::string& version, const QString& fileName,
                            const QByteArray& sha512) {
  return "Meridale release\nversion: " + QByteArray::fromStdString(version) +
         "\nfile: " + fileName.toUtf8() + "\nsha512: " + sha512.toHex() + "\n";
}

bool verifyReleaseSignature(const QString& path, const std::string& version,
                            const QString& fileName, const QByteArray& signatureBase64,
                            const QByteArray& publicKeyPem) {
  const std::unique_ptr<BIO, BioFree> bio(
      BIO_new_mem_buf(publicKeyPem.constData(), static_cast<int>(publicKeyPem.size())));
  if (!bio) throw SignatureError("Out of memory reading the update key.");
  const std::unique_ptr<EVP_PKEY, KeyFree> key(
      PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
  if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
    throw SignatureError("The update key is not an Ed25519 public key.");
  }

  // Stray characters make the decoding fail instead of being skipped.
  const auto decoded = QByteArray::fromBase64Encoding(
      signatureBase64, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != kEd25519SignatureSize) return false;
  // A line break inside a value could pose as another line of the statement, as in a version "1.0"
  // followed by "file: x".
  if (!isOneLine(QString::fromStdString(version)) || !isOneLine(fileName)) return false;

  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw SignatureError("Cannot read " + path.toStdString() + ": " +
                         file.errorString().toStdString());
  }
  QCryptographicHash hash(QCryptographicHash::Sha512);
  // Reads the file in pieces, so its size does not matter for memory.
  if (!hash.addData(&file) || file.error() != QFile::NoError) {
    throw SignatureError("Cannot read " + path.toStdString() + ": " +
                         file.errorString().toStdString());
  }
  const QByteArray statement = releaseStatement(version, fileName, hash.result());

  const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
  // No digest is named because Ed25519 does its own hashing. It takes the message in one call,
  // which suits the short statement.
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    throw SignatureError("Cannot start verifying with the update key.");
  }
  const auto* signature = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
  // OpenSSL gives 1 only for a match; 0 and negative error values both become false.
  return EVP_DigestVerify(context.get(), signature, static_cast<size_t>(decoded.decoded.size()),
                          reinterpret_cast<const unsigned char*>(statement.constData()),
                          static_cast<size_t>(statement.size())) == 1;
}

}  // namespace meridale
