#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class QObject;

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
// reachable, or it does not answer within the time-out (a locked keyring whose prompt never
// shows), it logs a warning once and keeps the session in memory for this run only; the session
// is never written anywhere in the clear. The failure listener is told once, when a session first
// lives in memory only (a restore or a sign-out that found the store silent keeps nobody signed
// in, so there is nothing to tell yet). A keyring that answers
// after all (its prompt was answered after the time-out) gets the newest session from memory, and
// the store keeps it there again and tells the recovery listener.
class KeychainSessionStore final : public SessionStore {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout = std::chrono::seconds(5);
  enum class Failure { unavailable, noAnswer };
  using FailureListener = std::function<void(Failure)>;
  using RecoveredListener = std::function<void()>;

  // `service` and `key` name the entry in the credential store.
  KeychainSessionStore(std::string service, std::string key,
                       std::chrono::milliseconds timeout = kDefaultTimeout);
  ~KeychainSessionStore() override;
  KeychainSessionStore(const KeychainSessionStore&) = delete;
  KeychainSessionStore& operator=(const KeychainSessionStore&) = delete;

  QCoro::Task<std::optional<std::string>> read() override;
  QCoro::Task<void> write(std::string session) override;
  QCoro::Task<void> remove() override;

  // Whether the credential store has failed and the session lives in memory.
  bool inMemoryOnly() const { return inMemoryOnly_; }
  // Told once, when a session first lives in memory only.
  void setFailureListener(FailureListener listener) { onFailure_ = std::move(listener); }
  // Told when the session has moved from memory back to the credential store.
  void setRecoveredListener(RecoveredListener listener) { onRecovered_ = std::move(listener); }

 private:
  void fallBackToMemory(Failure failure, const std::string& reason);
  void tellFailure();
  void rememberInMemory(std::optional<std::string> session);
  // A job that had been given up on finished; `answered`: the credential store did its work.
  void lateAnswer(bool answered);
  // Writes what memory holds to the credential store, again if memory changes meanwhile.
  void moveBackFromMemory();

  std::string service_;
  std::string key_;
  std::chrono::milliseconds timeout_;
  bool inMemoryOnly_ = false;
  // Why the store failed, and whether the failure listener has heard of it.
  std::optional<Failure> failure_;
  bool failureTold_ = false;
  FailureListener onFailure_;
  RecoveredListener onRecovered_;
  std::optional<std::string> memory_;
  // Writes and removals of the session in memory, so that a move back sees a newer one.
  unsigned memoryChanges_ = 0;
  bool movingBack_ = false;
  // The context of the late jobs' connections: gone with the store, so a job that finishes after
  // the store has gone finds nobody to tell.
  std::unique_ptr<QObject> lateJobs_;
};

}  // namespace meridale
