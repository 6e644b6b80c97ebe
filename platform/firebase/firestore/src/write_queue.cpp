#include "write_queue.h"

#include <tazel_logger/tazel_logger.h>
#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>

namespace meridale::firestore_detail {

namespace v1 = google::firestore::v1;

namespace {

constexpr std::chrono::seconds kCallDeadline{60};
constexpr int kFirstRetryMs = 500;
constexpr int kMaxRetryMs = 30000;

// Whether the answer says the write did not reach the server or may be tried again unchanged.
// A message over a size limit stays too large however often it is sent. "cancelled" is the
// server's or the network's: this client cancels calls only when it closes, and then nobody is
// left to hear the answer (the write stays stored for the next start).
bool transient(const grpc::Status& status) {
  const auto code = status.error_code();
  if (code == grpc::StatusCode::RESOURCE_EXHAUSTED) {
    const auto& message = status.error_message();
    for (const char* tooBig : {"larger than max", "too large", "exceeds", "maximum"}) {
      if (message.find(tooBig) != std::string::npos) return false;
    }
    return true;
  }
  return code == grpc::StatusCode::UNAVAILABLE || code == grpc::StatusCode::ABORTED ||
         code == grpc::StatusCode::DEADLINE_EXCEEDED || code == grpc::StatusCode::CANCELLED;
}

}  // namespace

bool tooLarge(const v1::CommitRequest& request) {
  return std::any_of(request.writes().begin(), request.writes().end(), [](const v1::Write& write) {
    return write.ByteSizeLong() > kMaxDocumentBytes;
  });
}

void WriteState::settle(std::optional<FirestoreException> failure) {
  if (done) return;
  done = true;
  error = std::move(failure);
  emit settled();
}

WriteQueue::WriteQueue(FirebaseFirestore* firestore, std::shared_ptr<GrpcChannel> channel,
                       QThreadPool* pool)
    : firestore_(firestore), channel_(std::move(channel)), pool_(pool) {
  retryTimer_.setSingleShot(true);
  // To the millisecond, so that it tries together with the listeners due at that moment.
  retryTimer_.setTimerType(Qt::PreciseTimer);
  connect(&retryTimer_, &QTimer::timeout, this, &WriteQueue::pump);
}

WriteQueue::~WriteQueue() {
  // Waiting callers learn that their writes will not be sent by this client.
  auto queue = std::move(queue_);
  if (setAsideInFlight_) queue.push_back(std::move(*setAsideInFlight_));
  for (auto& entry : queue) {
    entry.state->settle(FirestoreException("cancelled",
                                           "the client was closed before the write"
                                           " was acknowledged"));
  }
}

void WriteQueue::clear() {
  ++epoch_;
  if (setAsideInFlight_ && setAsideInFlight_->owner == owner_) setAsideInFlight_.reset();
  acknowledged_.clear();
  refreshToken_ = false;
  failures_ = 0;
  retryTimer_.stop();
  auto dropped = std::move(queue_);
  queue_.clear();
  // The write on its way is settled by its answer (see sendHead).
  if (inFlight_ && !dropped.empty() && dropped.front().state == inFlight_) dropped.pop_front();
  if (onLocalChange && !dropped.empty()) onLocalChange();
  for (auto& entry : dropped) {
    entry.state->settle(
        FirestoreException("cancelled", "the write was dropped before the server acknowledged it"));
  }
}

void WriteQueue::setAside() {
  ++epoch_;
  acknowledged_.clear();
  refreshToken_ = false;
  failures_ = 0;
  retryTimer_.stop();
  auto kept = std::move(queue_);
  queue_.clear();
  // The write on its way is settled by its answer (see sendHead).
  if (inFlight_ && !kept.empty() && kept.front().state == inFlight_) {
    setAsideInFlight_ = std::move(kept.front());
    kept.pop_front();
  }
  if (onLocalChange && (!kept.empty() || setAsideInFlight_)) onLocalChange();
  for (auto& entry : kept) {
    const auto state = entry.state;
    // A stored write waits in its owner's store, which only their next session opens.
    if (!entry.store) park(std::move(entry));
    state->settle(FirestoreException(
        "cancelled", "its user signed out: the write is sent at their next sign-in"));
  }
}

void WriteQueue::park(Entry entry) {
  if (onParked)
    onParked({std::move(entry.owner), std::move(entry.request), std::move(entry.writes)});
}

void WriteQueue::settleSetAside(const grpc::Status& status) {
  if (!setAsideInFlight_) return;
  auto entry = std::move(*setAsideInFlight_);
  setAsideInFlight_.reset();
  const bool again = !status.ok() && (transient(status) ||
                                      status.error_code() == grpc::StatusCode::UNAUTHENTICATED);
  if (!again) {
    if (entry.store) {
      try {
        entry.store->removeWrite(entry.storeKey);
      } catch (const std::exception& error) {
        TazelLogger::warning<WriteQueue>(
            "An answered write stays in the local store",
            {.data = Json{{"error", error.what()}}, .method = "settleSetAside"});
      }
    }
    return;
  }
  const bool ownerBack = entry.store ? entry.store == store_ : entry.owner == owner_;
  if (ownerBack) {
    // Its user signed in again while it was on its way: it goes first, as it was made first.
    entry.state = std::make_shared<WriteState>();
    queue_.push_front(std::move(entry));
    if (onLocalChange) onLocalChange();
  } else if (!entry.store) {
    park(std::move(entry));
  }
}

std::shared_ptr<WriteState> WriteQueue::enqueue(v1::CommitRequest request,
                                                std::vector<DocumentWrite> writes) {
  auto state = std::make_shared<WriteState>();
  std::uint64_t key = 0;
  if (store_) {
    try {
      key = store_->addWrite(request, writes);
    } catch (const std::exception& error) {
      // The write still goes out from memory; only a restart would lose it.
      TazelLogger::warning<WriteQueue>(
          "A write could not be stored locally",
          {.data = Json{{"error", error.what()}}, .method = "enqueue"});
    }
  }
  queue_.push_back({nextId_++,
                    std::move(request),
                    std::move(writes),
                    state,
                    {},
                    key ? store_ : nullptr,
                    key,
                    owner_});
  if (onLocalChange) onLocalChange();
  pump();
  return state;
}

void WriteQueue::restore(LocalStore::PendingWrite pending) {
  if (tooLarge(pending.request)) {
    // Stored before sizes were checked: the service would refuse it at every start.
    TazelLogger::warning<WriteQueue>("A stored write is too large for the service; dropping it",
                                     {.method = "restore"});
    if (store_) {
      try {
        store_->removeWrite(pending.key);
      } catch (const std::exception&) {
      }
    }
    return;
  }
  // Still on its way from before its user signed out; its answer decides (settleSetAside).
  if (setAsideInFlight_ && setAsideInFlight_->store && setAsideInFlight_->store == store_ &&
      setAsideInFlight_->storeKey == pending.key) {
    return;
  }
  queue_.push_back({nextId_++,
                    std::move(pending.request),
                    std::move(pending.writes),
                    std::make_shared<WriteState>(),
                    {},
                    store_,
                    pending.key,
                    owner_});
  if (onLocalChange) onLocalChange();
  pump();
}

std::vector<WriteQueue::OverlayWrite> WriteQueue::overlay(const std::string& path) const {
  std::vector<OverlayWrite> writes;
  for (const auto& entry : acknowledged_) {
    for (const auto& write : entry.writes) {
      if (write.path == path) writes.push_back({&write, entry.commitTime});
    }
  }
  for (const auto& entry : queue_) {
    for (const auto& write : entry.writes) {
      if (write.path == path) writes.push_back({&write, std::nullopt});
    }
  }
  return writes;
}

std::vector<std::string> WriteQueue::touchedPaths() const {
  std::vector<std::string> paths;
  for (const auto* list : {&acknowledged_, &queue_}) {
    for (const auto& entry : *list) {
      for (const auto& write : entry.writes) {
        if (std::find(paths.begin(), paths.end(), write.path) == paths.end()) {
          paths.push_back(write.path);
        }
      }
    }
  }
  return paths;
}

void WriteQueue::forgetSeen(Version seenByAll) {
  while (!acknowledged_.empty() && acknowledged_.front().commitTime <= seenByAll) {
    acknowledged_.pop_front();
  }
}

void WriteQueue::setNetworkEnabled(bool enabled) {
  networkEnabled_ = enabled;
  if (enabled) {
    failures_ = 0;
    retryTimer_.stop();
    pump();
  }
}

void WriteQueue::pump() {
  if (!networkEnabled_ || sending_ || queue_.empty() || retryTimer_.isActive() ||
      (holdWrites && holdWrites())) {
    return;
  }
  sending_ = true;
  sendHead();
}

void WriteQueue::backOff() {
  int delay = std::min(kMaxRetryMs, kFirstRetryMs << std::min(failures_, 6));
  if (firestore_ && firestore_->outOfSight()) delay = kOutOfSightRetryMs;
  ++failures_;
  retryTimer_.start(coalescedRetryDelay(delay));
}

void WriteQueue::retryPaceChanged() {
  if (!retryTimer_.isActive() || !firestore_) return;
  retryTimer_.start(firestore_->outOfSight() ? coalescedRetryDelay(kOutOfSightRetryMs) : 0);
}

QCoro::Task<void> WriteQueue::sendHead() {
  QPointer<WriteQueue> self(this);
  if (!firestore_ || queue_.empty()) {
    sending_ = false;
    co_return;
  }
  const auto epoch = epoch_;
  const bool refresh = std::exchange(refreshToken_, false);
  std::optional<std::string> bearer;
  std::optional<std::string> tokenFailure;
  bool sessionEnded = false;
  try {
    bearer = co_await firestore_->token(refresh);
  } catch (const std::exception& error) {
    tokenFailure = error.what();
    sessionEnded = endsSession(error);
  }
  if (!self) co_return;
  if (epoch != epoch_ || queue_.empty()) {
    // The user changed meanwhile: that token is not for what the queue holds now.
    sending_ = false;
    pump();
    co_return;
  }
  if (tokenFailure && sessionEnded) {
    finishHead(grpc::Status(grpc::StatusCode::UNAUTHENTICATED, *tokenFailure), {});
    co_return;
  }
  if (tokenFailure) {
    // Never sent without the token: the write waits until one can be had.
    if (!std::exchange(tokenWarned_, true)) {
      TazelLogger::warning<WriteQueue>(
          "No token for a queued write; it waits",
          {.data = Json{{"error", *tokenFailure}}, .method = "sendHead"});
    }
    sending_ = false;
    refreshToken_ = refresh;
    backOff();
    co_return;
  }
  tokenWarned_ = false;
  struct Answer {
    grpc::Status status;
    Version commitTime{};
  };
  const auto entryId = queue_.front().id;
  const auto state = queue_.front().state;
  inFlight_ = state;
  auto future =
      QtConcurrent::run(pool_, [channel = channel_, bearer, request = queue_.front().request] {
        v1::CommitResponse response;
        GrpcChannel::Call call(*channel, bearer);
        call.context()->set_deadline(std::chrono::system_clock::now() + kCallDeadline);
        Answer answer;
        answer.status = call.stub().Commit(call.context(), request, &response);
        answer.commitTime = {response.commit_time().seconds(), response.commit_time().nanos()};
        return answer;
      });
  // Awaited as a named value: g++ 12 mishandles temporaries inside a co_await expression.
  const Answer answer = co_await future;
  const grpc::Status& status = answer.status;
  if (!self) co_return;
  sending_ = false;
  inFlight_.reset();
  if (epoch != epoch_) {
    // Dropped or set aside with its user while on its way: its caller hears the answer, and a
    // write set aside is kept for its user unless the answer says it is done.
    settleSetAside(status);
    pump();
    state->settle(status.ok() ? std::nullopt
                              : std::optional<FirestoreException>(FirestoreException(
                                    "cancelled", "the signed-in user changed before the answer")));
    co_return;
  }
  if (status.error_code() == grpc::StatusCode::UNAUTHENTICATED && refreshedFor_ != entryId) {
    // The token may have expired on the way: once more with a fresh one.
    refreshedFor_ = entryId;
    refreshToken_ = true;
    pump();
    co_return;
  }
  if (!status.ok() && transient(status)) {
    // Stays at the head of the queue until the server can be reached.
    backOff();
    co_return;
  }
  finishHead(status, answer.commitTime);
}

void WriteQueue::finishHead(const grpc::Status& status, Version commitTime) {
  sending_ = false;
  failures_ = 0;
  auto entry = std::move(queue_.front());
  queue_.pop_front();
  const auto state = entry.state;
  if (entry.store) {
    try {
      entry.store->removeWrite(entry.storeKey);
    } catch (const std::exception& error) {
      TazelLogger::warning<WriteQueue>(
          "An answered write stays in the local store",
          {.data = Json{{"error", error.what()}}, .method = "finishHead"});
    }
    entry.store.reset();
  }
  if (status.ok() && onAcknowledged) onAcknowledged(entry.writes, commitTime);
  if (status.ok() && keepAcknowledged && keepAcknowledged()) {
    // Listeners keep showing it until their stream has caught up with the commit.
    entry.commitTime = commitTime;
    acknowledged_.push_back(std::move(entry));
  } else if (!status.ok() && onLocalChange) {
    onLocalChange();  // a refused write disappears from what listeners show
  }
  pump();
  state->settle(status.ok() ? std::nullopt
                            : std::optional<FirestoreException>(toException(status)));
}

}  // namespace meridale::firestore_detail
