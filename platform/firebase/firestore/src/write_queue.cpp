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

std::shared_ptr<WriteState> WriteQueue::enqueue(v1::CommitRequest request) {
  auto state = std::make_shared<WriteState>();
  queue_.push_back({std::move(request), state});
  pump();
  return state;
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
  if (!networkEnabled_ || sending_ || queue_.empty() || retryTimer_.isActive()) return;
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
  auto future =
      QtConcurrent::run(pool_, [channel = channel_, bearer, request = queue_.front().request] {
        v1::CommitResponse response;
        auto context = channel->context(bearer);
        context->set_deadline(std::chrono::system_clock::now() + kCallDeadline);
        return channel->stub().Commit(context.get(), request, &response);
      });
  // Awaited as a named value: g++ 12 mishandles temporaries inside a co_await expression.
  const grpc::Status status = co_await future;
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
  pump();
  entry.state->settle(status.ok() ? std::nullopt
                                  : std::optional<FirestoreException>(toException(status)));
}

}  // namespace meridale::firestore_detail
