#pragma once

#include <QCoroTask>

#include <optional>
#include <string>

namespace meridale {

// Where the signed-in session (refresh token and user) is kept between runs. It holds secrets:
// implementations keep them out of plain files and logs.
class SessionStore {
 public:
  virtual ~SessionStore() = default;
  virtual QCoro::Task<std::optional<std::string>> read() = 0;
  virtual QCoro::Task<void> write(std::string session) = 0;
  virtual QCoro::Task<void> remove() = 0;
};

// Keeps the session for the life of the object only.
class MemorySessionStore final : public SessionStore {
 public:
  QCoro::Task<std::optional<std::string>> read() override;
  QCoro::Task<void> write(std::string session) override;
  QCoro::Task<void> remove() override;

 private:
  std::optional<std::string> session_;
};

// The operating system's credential store (Secret Service, KWallet, ...). When none is
// reachable it logs a warning once and keeps the session in memory for this run only; the
// session is never written anywhere in the clear.
class KeychainSessionStore final : public SessionStore {
 public:
  // `service` and `key` name the entry in the credential store.
  KeychainSessionStore(std::string service, std::string key);

  QCoro::Task<std::optional<std::string>> read() override;
  QCoro::Task<void> write(std::string session) override;
  QCoro::Task<void> remove() override;

  // Whether the credential store has failed and the session lives in memory.
  bool inMemoryOnly() const { return inMemoryOnly_; }

 private:
  void fallBackToMemory(const std::string& reason);

  std::string service_;
  std::string key_;
  bool inMemoryOnly_ = false;
  MemorySessionStore memory_;
};

}  // namespace meridale
