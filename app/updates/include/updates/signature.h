#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <string>

namespace meridale {

class SignatureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a release's signature covers: the version the appcast offers it as, the name of the file
// it is downloaded as and the file's bytes (through their SHA-512), so that none of them can be
// changed without the others. Lines of UTF-8 text:
//   "Meridale release\nversion: <version>\nfile: <file name>\nsha512: <lower-case hex>\n"
// tools/release/sign-release signs the same text.
QByteArray releaseStatement(const std::string& version, const QString& fileName,
                            const QByteArray& sha512);

// Whether `signatureBase64` is a valid Ed25519 signature, under the PEM public key, of the
// release statement of the file at `path` offered as `version` under `fileName`. Throws
// SignatureError when the key is not an Ed25519 public key or the file cannot be read; a
// malformed or wrong signature, or a version or file name with a line break or other control
// character in it, is a plain false. Reads the file in pieces, so it may run on any thread.
bool verifyReleaseSignature(const QString& path, const std::string& version,
                            const QString& fileName, const QByteArray& signatureBase64,
                            const QByteArray& publicKeyPem);

}  // namespace meridale
