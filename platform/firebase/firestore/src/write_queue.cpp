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

// Codes that say the write did not reach the server or may be tried again unchanged.
bool transient(grpc::StatusCode code) {
  return code == grpc::StatusCode::UNAVAILABLE || code == grpc::StatusCode::RESOURCE_EXHAUSTED ||
         code == grpc::StatusCode::ABORTED || code == grpc::StatusCode::DEADLINE_EXCEEDED;
}

}  // namespace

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
  connect(&retryTimer_, &QTimer::timeout, this, &WriteQueue::pump);
}

WriteQueue::~WriteQueue() {
  // Waiting callers learn that their writes will not be sent by this client.
  auto queue = std::move(queue_);
  for (auto& entry : queue) {
    entry.state->settle(FirestoreException("cancelled",
                                           "the client was closed before the write"
                                           " was acknowledged"));
  }
}

void WriteQueue::clear() {
  acknowledged_.clear();
  // The write being sent stays: its answer settles it. Waiting callers of the others learn
  // that their writes will not be sent.
  std::deque<Entry> dropped;
  while (queue_.size() > (sending_ ? 1u : 0u)) {
    dropped.push_front(std::move(queue_.back()));
    queue_.pop_back();
  }
  if (onLocalChange && !dropped.empty()) onLocalChange();
  for (auto& entry : dropped) {
    entry.state->settle(
        FirestoreException("cancelled", "the write was dropped before the server acknowledged it"));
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
  queue_.push_back({std::move(request), std::move(writes), state, {}, key ? store_ : nullptr, key});
  if (onLocalChange) onLocalChange();
  pump();
  return state;
}

void WriteQueue::restore(LocalStore::PendingWrite pending) {
  queue_.push_back({std::move(pending.request),
                    std::move(pending.writes),
                    std::make_shared<WriteState>(),
                    {},
                    store_,
                    pending.key});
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

QCoro::Task<void> WriteQueue::sendHead() {
  QPointer<WriteQueue> self(this);
  std::optional<std::string> bearer;
  try {
    if (!firestore_) co_return;
    bearer = co_await firestore_->token();
  } catch (const std::exception& error) {
    if (!self) co_return;
    TazelLogger::warning<WriteQueue>("No token for a queued write; will retry",
                                     {.data = Json{{"error", error.what()}}, .method = "sendHead"});
  }
  if (!self) co_return;
  if (queue_.empty()) {
    sending_ = false;
    co_return;
  }
  struct Answer {
    grpc::Status status;
    Version commitTime{};
  };
  auto future =
      QtConcurrent::run(pool_, [channel = channel_, bearer, request = queue_.front().request] {
        v1::CommitResponse response;
        auto context = channel->context(bearer);
        context->set_deadline(std::chrono::system_clock::now() + kCallDeadline);
        Answer answer;
        answer.status = channel->stub().Commit(context.get(), request, &response);
        answer.commitTime = {response.commit_time().seconds(), response.commit_time().nanos()};
        return answer;
      });
  // Awaited as a named value: g++ 12 mishandles temporaries inside a co_await expression.
  const Answer answer = co_await future;
  const grpc::Status& status = answer.status;
  if (!self) co_return;
  sending_ = false;
  if (!status.ok() && transient(status.error_code())) {
    // Stays at the head of the queue until the server can be reached.
    const int delay = std::min(kMaxRetryMs, kFirstRetryMs << std::min(failures_, 6));
    ++failures_;
    retryTimer_.start(delay);
    co_return;
  }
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
          {.data = Json{{"error", error.what()}}, .method = "sendHead"});
    }
    entry.store.reset();
  }
  if (status.ok() && onAcknowledged) onAcknowledged(entry.writes, answer.commitTime);
  if (status.ok() && keepAcknowledged && keepAcknowledged()) {
    // Listeners keep showing it until their stream has caught up with the commit.
    entry.commitTime = answer.commitTime;
    acknowledged_.push_back(std::move(entry));
  } else if (!status.ok() && onLocalChange) {
    onLocalChange();  // a refused write disappears from what listeners show
  }
  pump();
  state->settle(status.ok() ? std::nullopt
                            : std::optional<FirestoreException>(toException(status)));
}

}  // namespace meridale::firestore_detail
