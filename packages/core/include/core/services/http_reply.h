#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QPointer>

#include <cstdint>
#include <string>
#include <string_view>

namespace meridale {

// A sent request's reply for the length of one exchange: deleted later when the scope ends,
// unless the network access manager has deleted it first.
class ScopedReply {
 public:
  explicit ScopedReply(QNetworkReply* reply) : reply_(reply) {}
  ~ScopedReply() {
    if (reply_) reply_->deleteLater();
  }
  ScopedReply(const ScopedReply&) = delete;
  ScopedReply& operator=(const ScopedReply&) = delete;

  explicit operator bool() const { return !reply_.isNull(); }
  QNetworkReply* operator->() const { return reply_; }
  QNetworkReply& operator*() const { return *reply_; }

 private:
  QPointer<QNetworkReply> reply_;
};

// The body of a finished reply as text, decoded by the charset its Content-Type names; JSON's
// own UTF-8 when it names none or one we cannot decode.
std::string replyText(const QNetworkReply& reply, const QByteArray& bytes);

// Throws HttpResponseException when `statusCode` lies outside 200–299, with the reply's reason
// phrase ("Request failed" when it sent none) and `body`; `secret` is blanked out of its text.
void throwUnlessSuccessful(const QNetworkReply& reply, std::int64_t statusCode,
                           const std::string& body, std::string_view secret);

}  // namespace meridale
