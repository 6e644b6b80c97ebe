#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace meridale {

class SignatureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether `signatureBase64` is a valid Ed25519 signature of the whole file under the PEM public
// key. Throws SignatureError when the key is not an Ed25519 public key or the file cannot be
// read; a malformed or wrong signature is a plain false. Reads the file mapped, so it may run on
// any thread.
bool verifyFileSignature(const QString& path, const QByteArray& signatureBase64,
                         const QByteArray& publicKeyPem);

}  // namespace meridale
