/*
 * Keeps one document or query listener in step with the server. A worker thread reads the Listen
 * stream and posts each response to the listener's own thread, which gathers the documents in
 * view_ and, at consistent points, lays the client's queued writes over them and calls the
 * callback with what changed. While the server is out of reach the cache can stand in for view_,
 * and a timer reopens the stream with back-off. link_ marks the current stream: events of an
 * earlier one are dropped, and closing a link joins its thread, so at most one worker runs for a
 * listener.
 */
#include "listen_target.h"

#include <tazel_logger/tazel_logger.h>

#include <algorithm>
#include <chrono>

#include "grpc_channel.h"
#include "local_writes.h"
#include "protocol.h"
#include "write_queue.h"

namespace meridale::firestore_detail {

namespace v1 = google::firestore::v1;

namespace {

// Each stream carries a single target, so one fixed id is enough.
constexpr std::int32_t kTargetId = 1;

// The wait doubles from the first value up to the second: 1, 2, 4, 8, 16, 32, then 60 seconds.
constexpr int kFirstRetryMs = 1000;
constexpr int kMaxRetryMs = 60000;

// Sorts the ways a stream can end into those worth reopening and those that end the listener, such
// as PERMISSION_DENIED. UNAUTHENTICATED is not listed because onEnded() gives it one try with a
// refreshed token first.
bool retryable(grpc::StatusCode code) {
  switch (code) {
    case grpc::StatusCode::OK:  // the server ended the stream; open it again
    case grpc::StatusCode::CANCELLED:
    case grpc::StatusCode::UNKNOWN:
    case grpc::StatusCode::DEADLINE_EXCEEDED:
    case grpc::StatusCode::RESOURCE_EXHAUSTED:
    case grpc::StatusCode::ABORTED:
    case grpc::StatusCode::INTERNAL:
    case grpc::StatusCode::UNAVAILABLE:
      return true;
    default:
      return false;
  }
}

}  // namespace

void ListenTarget::setUpRetryTimer() {
  // Each wait is armed afresh with its own delay, so the timer must not repeat.
  retryTimer_.setSingleShot(true);
  // To the millisecond, so that listeners due at one moment (see coalescedRetryDelay) try together.
  retryTimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&retryTimer_, &QTimer::timeout, this, [this] { openStream(); });
}

// Listens to one document. Nothing is opened here; start() does that. Having documentPath_ set is
// what selects document mode everywhere below.
ListenTarget::ListenTarget(FirebaseFirestore* firestore, std::string documentPath,
                           std::function<void(const DocumentSnapshot&)> onDocument,
                           std::function<void(const FirestoreException&)> onError)
    : firestore_(firestore),
      channel_(firestore->channel_),
      documentsRoot_(channel_->documentsRoot()),
      documentPath_(std::move(documentPath)),
      onDocument_(std::move(onDocument)),
      onError_(std::move(onError)) {
  setUpRetryTimer();
}

// Listens to a query. documentPath_ stays empty, and the code below then dereferences query_
// without a check, so one of the two must be set.
ListenTarget::ListenTarget(FirebaseFirestore* firestore, Query query,
                           std::function<void(const QuerySnapshot&)> onQuery,
                           std::function<void(const FirestoreException&)> onError)
    : firestore_(firestore),
      channel_(firestore->channel_),
      documentsRoot_(channel_->documentsRoot()),
      query_(std::move(query)),
      onQuery_(std::move(onQuery)),
      onError_(std::move(onError)) {
  setUpRetryTimer();
}

ListenTarget::~ListenTarget() {
  // Joins the worker first: it holds a raw pointer to this object.
  stop();
  if (firestore_) firestore_->targets_.erase(this);
  setResyncing(false);
}

// Passes on changes only, so repeated calls with the same value tell the client nothing twice.
void ListenTarget::setResyncing(bool resyncing) {
  if (resyncing_ == resyncing) return;
  resyncing_ = resyncing;
  if (firestore_) firestore_->listenerResyncing(resyncing);
}

// Closes the stream but keeps view_ and resumeToken_, so that resume() can go on from where the
// stream stood. A listener not yet synced is shown the cache from the event loop, not inside this
// call.
void ListenTarget::pause() {
  retryTimer_.stop();
  closeLink();
  setResyncing(false);
  if (!synced_) QMetaObject::invokeMethod(this, &ListenTarget::showCache, Qt::QueuedConnection);
}

void ListenTarget::resume() {
  // With no failures counted, openStream() skips the trial connection and the back-off starts
  // again at one second.
  failures_ = 0;
  if (stopped_ || link_) return;
  setResyncing(true);
  openStream();
}

// Drops all that was learned from the server as the previous user, including the resume token.
// delivered_ and deliveredDocs_ stay: they say what the callback last saw, so the next delivery
// reports the difference, removals included.
void ListenTarget::userChanged() {
  if (stopped_) return;
  retryTimer_.stop();
  closeLink();
  setResyncing(false);
  resumeToken_.clear();
  view_.clear();
  goneAt_.clear();
  seenVersion_ = {};
  current_ = false;
  documentHeard_ = false;
  synced_ = false;
  cacheView_ = false;
  failures_ = 0;
  authRetried_ = false;
  filterResets_ = 0;
  if (firestore_ && firestore_->networkEnabled()) openStream();
}

// Ends the listener for good, as nothing here sets stopped_ back. It may be called again, as the
// destructor does after release().
void ListenTarget::stop() {
  stopped_ = true;
  retryTimer_.stop();
  closeLink();
  setResyncing(false);
}

void ListenTarget::release(ListenTarget* target) {
  if (!target) return;
  target->stop();
  // Removed from inside its own callback: the callback is still on the stack.
  if (target->inCallback_ > 0) {
    target->deleteLater();
  } else {
    delete target;
  }
}

void ListenTarget::start() {
  // The client's set holds a raw pointer, which the destructor takes out again.
  if (firestore_) firestore_->targets_.insert(this);
  // Shown from the event loop, never inside the caller's call.
  if (firestore_ && !firestore_->networkEnabled()) {
    QMetaObject::invokeMethod(this, &ListenTarget::showCache, Qt::QueuedConnection);
  }
  // With the network disabled this returns at once and the stream is left to resume().
  openStream();
}

// Body of the worker thread. It sends one request, reads until the stream ends and reaches the
// receiver only through posted events. The end is posted last, so it is handled after the
// responses posted before it.
void ListenTarget::runStream(std::shared_ptr<Link> link, std::shared_ptr<GrpcChannel> channel,
                             std::optional<std::string> token, v1::ListenRequest request,
                             ListenTarget* receiver) {
  // Held for the stream's whole life, and declared first so that it is released last.
  const auto open = channel->open();
  auto context = channel->context(token);
  {
    std::lock_guard lock(link->mutex);
    // If closeLink() came before the context was registered, it had nothing to cancel. Without
    // this check the stream would start anyway and closeLink() would wait in join() for it.
    if (link->closed) return;
    link->context = context.get();
  }
  // Posting happens under the link's lock, and the receiver closes the link before it is
  // destroyed; events already queued for a destroyed receiver are dropped by Qt.
  auto post = [&](auto function) {
    std::lock_guard lock(link->mutex);
    if (link->closed) return;
    QMetaObject::invokeMethod(receiver, std::move(function), Qt::QueuedConnection);
  };
  auto stream = open->stub().Listen(context.get());
  // When the write fails there is nothing to read, and Finish() gives the reason.
  if (stream->Write(request)) {
    v1::ListenResponse response;
    while (stream->Read(&response)) {
      // The response is captured by copy because the next Read() overwrites it; the link goes
      // along so that the receiver can tell which stream it came from.
      post([receiver, link, response] { receiver->onResponse(link, response); });
    }
  }
  const grpc::Status status = stream->Finish();
  {
    std::lock_guard lock(link->mutex);
    // The context dies with this function, so the pointer is cleared under the lock before
    // closeLink() could cancel through it.
    link->context = nullptr;
  }
  post([receiver, link, status] { receiver->onEnded(link, status); });
}

// Gets a token, tries the server if the last attempt failed, then starts a worker. During each
// co_await the listener may be destroyed or stopped, the user may change, or another call may open
// a stream, so all of this is checked again after each one.
QCoro::Task<void> ListenTarget::openStream() {
  QPointer<ListenTarget> self(this);
  if (stopped_ || !firestore_ || !firestore_->networkEnabled()) co_return;
  const auto epoch = firestore_->userEpoch();
  // The wish for a fresh token is used up here and put back below if no token could be had, so
  // that the next attempt still asks for one.
  const bool refresh = std::exchange(refreshToken_, false);
  std::optional<std::string> token;
  std::optional<std::string> tokenFailure;
  bool sessionEnded = false;
  try {
    token = co_await firestore_->token(refresh);
  } catch (const std::exception& error) {
    tokenFailure = error.what();
    sessionEnded = endsSession(error);
  }
  // self comes first: the other conditions read members, which are gone if the listener was
  // destroyed meanwhile.
  if (!self || stopped_ || link_ || !firestore_ || !firestore_->networkEnabled()) co_return;
  if (epoch != firestore_->userEpoch()) {
    // That token is of the previous user; userChanged() opens the stream afresh.
    co_return;
  }
  if (tokenFailure && sessionEnded) {
    // Only a refusal of the session itself ends the listener.
    fail(FirestoreException("unauthenticated", *tokenFailure));
    co_return;
  }
  if (tokenFailure) {
    // The token service is out of reach (a laptop waking up): the cached view stands in and
    // the stream is tried again with back-off.
    TazelLogger::debug<ListenTarget>(
        "No token for the listen stream; retrying",
        {.data = Json{{"error", *tokenFailure}}, .method = "openStream"});
    refreshToken_ = refresh;
    if (!synced_) {
      showCache();
      // showCache() runs the listener's callback, which may have released this object.
      if (!self || stopped_) co_return;
    }
    scheduleRetry();
    co_return;
  }
  // A retry at a server that did not answer last time: a plain connection first.
  if (failures_ > 0) {
    const bool answers = co_await channel_->answers();
    if (!self || stopped_ || link_ || !firestore_ || !firestore_->networkEnabled()) co_return;
    if (epoch != firestore_->userEpoch()) co_return;
    if (!answers) {
      TazelLogger::debug<ListenTarget>("The server does not answer; retrying later",
                                       {.method = "openStream"});
      if (!synced_) {
        showCache();
        if (!self || stopped_) co_return;
      }
      scheduleRetry();
      co_return;
    }
  }

  v1::ListenRequest request;
  request.set_database(channel_->database());
  auto* target = request.mutable_add_target();
  target->set_target_id(kTargetId);
  if (documentPath_) {
    target->mutable_documents()->add_documents(documentsRoot_ + "/" + *documentPath_);
  } else {
    auto spec = toQuerySpec(*query_, documentsRoot_);
    target->mutable_query()->set_parent(spec.parent);
    *target->mutable_query()->mutable_structured_query() = std::move(spec.query);
  }
  // With a token the server sends just what changed since, so view_ must still hold the documents
  // from before.
  if (!resumeToken_.empty()) {
    target->set_resume_token(resumeToken_);
  } else {
    // Without a token the server sends the whole target again.
    view_.clear();
    current_ = false;
    documentHeard_ = false;
  }
  // Stays set until the next consistent point arrives or the listener is paused, stopped or fails;
  // a mere reconnect does not clear it.
  setResyncing(true);
  link_ = std::make_shared<Link>();
  // The raw pointer to this object holds because closeLink() joins the thread before the object
  // goes away.
  link_->thread = std::thread(&ListenTarget::runStream, link_, channel_, std::move(token),
                              std::move(request), this);
}

// An empty list gives false here. For target changes an empty list means every target, which
// onResponse() tests on its own.
bool ListenTarget::concernsUs(const google::protobuf::RepeatedField<std::int32_t>& ids) const {
  return std::find(ids.begin(), ids.end(), kTargetId) != ids.end();
}

// Applies one response to the view. Document messages only gather state in view_, goneAt_ and the
// cache; the callback waits for a consistent point, so it does not see a half-applied change.
void ListenTarget::onResponse(const std::shared_ptr<Link>& link,
                              const v1::ListenResponse& response) {
  // Responses of a closed stream may still be in the event queue; they must not touch the new
  // stream's view.
  if (link != link_ || stopped_) return;
  switch (response.response_type_case()) {
    case v1::ListenResponse::kTargetChange: {
      const auto& change = response.target_change();
      const bool allTargets = change.target_ids().empty();
      if (!allTargets && !concernsUs(change.target_ids())) return;
      switch (change.target_change_type()) {
        case v1::TargetChange::REMOVE: {
          const auto& cause = change.cause();
          // A removal without a cause has code 0, which would read as "ok"; 1 makes it
          // "cancelled".
          fail(FirestoreException(
              firestoreErrorCode(cause.code() != 0 ? cause.code() : 1),
              cause.message().empty() ? "listener removed by the server" : cause.message()));
          return;
        }
        // The server is about to send the target again, so what was gathered is dropped. The
        // callback hears nothing until the next consistent point.
        case v1::TargetChange::RESET:
          view_.clear();
          current_ = false;
          documentHeard_ = false;
          break;
        case v1::TargetChange::CURRENT:
          current_ = true;
          break;
        default:
          break;
      }
      if (!change.resume_token().empty()) resumeToken_ = change.resume_token();
      // The server has answered for this target, so the back-off and the single token retry start
      // afresh.
      failures_ = 0;
      authRetried_ = false;
      // A change for every target with a read time marks a consistent point of the stream.
      if (allTargets && change.target_change_type() == v1::TargetChange::NO_CHANGE &&
          change.has_read_time() && (current_ || documentHeard_)) {
        const std::pair<std::int64_t, std::int32_t> readTime{change.read_time().seconds(),
                                                             change.read_time().nanos()};
        // Pairs compare seconds first, then nanoseconds. Taking the larger keeps the mark from
        // moving back when a later stream reports an older time.
        seenVersion_ = std::max(seenVersion_, readTime);
        // Both flags change before deliver(), which would otherwise still draw on the cache
        // instead of view_.
        cacheView_ = false;
        synced_ = true;
        settleCache(readTime);
        QPointer<ListenTarget> self(this);
        deliver();
        // The callback in deliver() may have destroyed this listener, hence the check before each
        // further use of it.
        if (self && firestore_) firestore_->pruneAcknowledged();
        if (self) setResyncing(false);
      }
      return;
    }
    case v1::ListenResponse::kDocumentChange: {
      const auto& change = response.document_change();
      const auto& name = change.document().name();
      if (concernsUs(change.target_ids())) {
        // True in document mode only. One document is complete as soon as it is heard, so it may
        // be delivered before CURRENT; a query has to wait, as its results may still be partial.
        documentHeard_ = documentPath_.has_value();
        view_[name] = toSnapshot(change.document(), documentsRoot_);
        goneAt_.erase(name);
        if (firestore_) firestore_->cacheDocument(view_[name]);
      } else if (concernsUs(change.removed_target_ids())) {
        view_.erase(name);
        // compensatedView() compares this time with commit times to tell whether the removal came
        // after one of the client's own writes.
        goneAt_[name] = {change.document().update_time().seconds(),
                         change.document().update_time().nanos()};
        // It left the query because it changed: the change is its new content.
        if (firestore_) firestore_->cacheDocument(toSnapshot(change.document(), documentsRoot_));
      }
      return;
    }
    case v1::ListenResponse::kDocumentDelete: {
      const auto& gone = response.document_delete();
      documentHeard_ = documentPath_.has_value();
      view_.erase(gone.document());
      if (firestore_)
        firestore_->cacheDocument(missingSnapshot(relativePath(gone.document(), documentsRoot_)));
      // Here the read time marks the removal, since a deleted document has no update time to go
      // by.
      goneAt_[gone.document()] = {gone.read_time().seconds(), gone.read_time().nanos()};
      return;
    }
    case v1::ListenResponse::kDocumentRemove: {
      const auto& gone = response.document_remove();
      view_.erase(gone.document());
      // It no longer matches, and how it changed is not said: the cached copy is out of date.
      if (firestore_) firestore_->forgetDocument(relativePath(gone.document(), documentsRoot_));
      goneAt_[gone.document()] = {gone.read_time().seconds(), gone.read_time().nanos()};
      return;
    }
    case v1::ListenResponse::kFilter:
      // The server counts a different number of documents: our view missed a removal, so
      // listen afresh without the resume token.
      if (response.filter().target_id() != kTargetId) return;
      if (static_cast<std::size_t>(response.filter().count()) == view_.size()) {
        filterResets_ = 0;
        return;
      }
      // Again and again means the counts will not meet soon: back off like for a broken stream.
      if (filterResets_++ == 0) {
        // The first mismatch listens again at once, which usually needs no waiting period.
        restart(false);
      } else {
        closeLink();
        resumeToken_.clear();
        // The second mismatch in a row makes filterResets_ 2 and waits about 1 s, the third 2 s,
        // and so on up to 60 s, each plus the rounding. A matching count starts the series again.
        retryTimer_.start(coalescedRetryDelay(
            std::min(kMaxRetryMs, kFirstRetryMs << std::min(filterResets_ - 2, 6))));
      }
      return;
    default:
      return;
  }
}

void ListenTarget::onEnded(const std::shared_ptr<Link>& link, const grpc::Status& status) {
  // A stream that was closed on purpose also reports its end; that must not trigger a retry.
  if (link != link_) return;
  closeLink();
  if (stopped_) return;
  // The token may just have expired, so one fresh one is tried. A second refusal, with no target
  // change heard in between, falls through to fail().
  if (status.error_code() == grpc::StatusCode::UNAUTHENTICATED && !authRetried_) {
    authRetried_ = true;
    refreshToken_ = true;
    openStream();
    return;
  }
  if (!retryable(status.error_code())) {
    fail(toException(status));
    return;
  }
  // The server cannot be reached: the cached view stands in until it can.
  if (!synced_) {
    QPointer<ListenTarget> self(this);
    showCache();
    if (!self || stopped_) return;
  }
  TazelLogger::debug<ListenTarget>("Listen stream ended; reopening",
                                   {.data = Json{{"code", static_cast<int>(status.error_code())},
                                                 {"message", status.error_message()}},
                                    .method = "onEnded"});
  scheduleRetry();
}

// Cancels the stream and blocks until its worker has ended. link_ is emptied first, so events
// already queued no longer match it.
void ListenTarget::closeLink() {
  if (!link_) return;
  const auto link = std::move(link_);
  {
    std::lock_guard lock(link->mutex);
    link->closed = true;
    if (link->context) link->context->TryCancel();
  }
  // Joined outside the lock: the worker takes the same mutex to clear its context and to post, and
  // would otherwise never finish.
  if (link->thread.joinable()) link->thread.join();
}

// Without the token openStream() also empties view_ and the server sends the whole target again.
void ListenTarget::restart(bool keepResumeToken) {
  closeLink();
  if (!keepResumeToken) resumeToken_.clear();
  openStream();
}

void ListenTarget::scheduleRetry() {
  // No failures give 1 s, three give 8 s, six or more give 64 s cut to 60 s. Capping the shift as
  // well keeps it from overflowing as failures_ goes on growing.
  int delay = std::min(kMaxRetryMs, kFirstRetryMs << std::min(failures_, 6));
  if (firestore_ && firestore_->outOfSight()) delay = kOutOfSightRetryMs;
  ++failures_;
  // Rounding adds up to a quarter: 8 s of back-off ends somewhere from 8 s to just under 10 s from
  // now.
  retryTimer_.start(coalescedRetryDelay(delay));
}

// Re-arms a retry that is already waiting, when the program goes out of sight or comes back. A
// delay of 0 tries again from the event loop; with no retry waiting there is nothing to hurry or
// slow.
void ListenTarget::retryPaceChanged() {
  if (stopped_ || !retryTimer_.isActive() || !firestore_) return;
  retryTimer_.start(firestore_->outOfSight() ? coalescedRetryDelay(kOutOfSightRetryMs) : 0);
}

// Ends the listener and reports why. stopped_ is set before the callback runs, so neither a queued
// event nor a timer can report a second failure.
void ListenTarget::fail(const FirestoreException& error) {
  stopped_ = true;
  retryTimer_.stop();
  closeLink();
  setResyncing(false);
  // The callback may destroy this listener; nothing is touched after it.
  const auto onError = onError_;
  const CallbackScope scope(this);
  try {
    if (onError) onError(error);
  } catch (const std::exception& thrown) {
    TazelLogger::error<ListenTarget>("Listener error handler threw",
                                     {.error = LogError::of(thrown), .method = "fail"});
  }
}

// Works the queued writes into the view again after they changed. A listener that has shown
// nothing and is not waiting on the cache is left alone: its first view comes from the server.
void ListenTarget::refresh() {
  if (stopped_) return;
  if (delivered_) {
    deliver();
  } else if (waitingOffline_) {
    showCache();  // the client's own write may have made the document known
  }
}

void ListenTarget::showCache() {
  if (stopped_ || synced_ || !firestore_) return;
  if (cacheView_) return;  // already shown; writes refresh it
  // Set before the checks below, so that refresh() tries again even if the cache knows too little
  // this time.
  waitingOffline_ = true;
  // A target the cache knows nothing of waits for the server: an empty or missing view would
  // read as the server's word that nothing is there.
  if (documentPath_) {
    // An entry saying that the document is missing counts as known too, and so does a document
    // that exists only through a queued write.
    const auto cached = firestore_->cache_.find(*documentPath_);
    const bool known =
        cached != firestore_->cache_.end() ||
        compensatedView(cachedView()).contains(documentsRoot_ + "/" + *documentPath_);
    if (!known) return;
  } else if (!firestore_->knowsQuery(*query_)) {
    return;
  }
  cacheView_ = true;
  deliver();
}

// Builds from the cache what view_ would hold: existing documents only, keyed by full resource
// name, so that compensatedView() can take either as its base.
std::map<std::string, DocumentSnapshot> ListenTarget::cachedView() const {
  std::map<std::string, DocumentSnapshot> view;
  if (!firestore_) return view;
  if (documentPath_) {
    const auto cached = firestore_->cache_.find(*documentPath_);
    if (cached != firestore_->cache_.end() && cached->second.exists) {
      view[documentsRoot_ + "/" + *documentPath_] = cached->second;
    }
    return view;
  }
  for (const auto* cached : firestore_->cachedIn(query_->collectionPath())) {
    if (cached->exists && matchesQuery(*query_, cached->data)) {
      view[documentsRoot_ + "/" + cached->path] = *cached;
    }
  }
  return view;
}

// Brings the cache into line with the view at a consistent point, so that documents the server no
// longer reports do not return when the cache is shown later.
void ListenTarget::settleCache(std::pair<std::int64_t, std::int32_t> readTime) {
  if (!firestore_) return;
  // The consistent point can run ahead of the documents the stream brings (see
  // pruneAcknowledged); recent copies are left to the stream's own changes.
  readTime.first -= 60;
  if (query_) {
    std::vector<DocumentSnapshot> results;
    results.reserve(view_.size());
    for (const auto& [name, document] : view_) results.push_back(document);
    firestore_->settleQuery(*query_, results, readTime);
    return;
  }
  // A document the stream does not bring does not exist, as of the read time.
  if (view_.contains(documentsRoot_ + "/" + *documentPath_)) return;
  const auto cached = firestore_->cache_.find(*documentPath_);
  if (cached == firestore_->cache_.end() ||
      (cached->second.exists && versionOf(cached->second.updateTime) <= readTime)) {
    // Also done when the cache has no entry: the absence is then known and can be shown offline.
    firestore_->cacheDocument(missingSnapshot(*documentPath_));
  }
}

// Lays the client's own writes over a base view, so that they show before the server has confirmed
// them. A write without a commit time is not acknowledged yet.
std::map<std::string, DocumentSnapshot> ListenTarget::compensatedView(
    std::map<std::string, DocumentSnapshot> base) const {
  auto view = std::move(base);
  if (!firestore_) return view;
  const auto& queue = *firestore_->writes_;
  for (const auto& path : queue.touchedPaths()) {
    // In query mode the document's parent must be the query's collection: "rooms/a/items/b"
    // belongs to "rooms/a/items".
    if (documentPath_ ? path != *documentPath_
                      : path.substr(0, path.rfind('/')) != query_->collectionPath()) {
      continue;
    }
    const auto writes = queue.overlay(path);
    if (writes.empty()) continue;
    const std::string name = documentsRoot_ + "/" + path;
    const auto found = view.find(name);
    // No value means that the document does not exist, which applyWrite() is told apart from empty
    // data.
    std::optional<Json> data;
    if (found != view.end()) data = found->second.data;
    const auto serverVersion = found != view.end() ? versionOf(found->second.updateTime)
                                                   : std::pair<std::int64_t, std::int32_t>{};
    // An acknowledged write stays shown until the stream has brought it back. The server's
    // copy holds every write up to the last one it shows, so those before it are not applied
    // again either (a document created and removed again must stay gone).
    const auto gone = goneAt_.find(name);
    // Say writes are committed at 10 and 20, a third is pending, the stream has reached 25 and the
    // server's copy is of 20. The second is seen, so firstUnseen is 2 and just the pending one is
    // applied.
    std::size_t firstUnseen = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
      const auto& [write, commitTime] = writes[i];
      // For a document absent from the view, a removal counts as seen once the stream has passed
      // it. Any other write needs a recorded disappearance at or after its commit; else it is
      // still on its way and stays shown.
      const bool seen =
          commitTime && *commitTime <= seenVersion_ &&
          (found != view.end() ? *commitTime <= serverVersion
                               : write->kind == DocumentWrite::Kind::remove ||
                                     (gone != goneAt_.end() && *commitTime <= gone->second));
      if (seen) firstUnseen = i + 1;
    }
    bool pending = false;
    bool applied = false;
    for (std::size_t i = firstUnseen; i < writes.size(); ++i) {
      const auto& [write, commitTime] = writes[i];
      data = applyWrite(*write, std::move(data));
      applied = true;
      pending = pending || !commitTime;
    }
    if (!applied) continue;
    // Either a write removed the document or its new data no longer matches the query. The reverse
    // works too: a write can bring a document into the view.
    if (!data || (query_ && !matchesQuery(*query_, *data))) {
      view.erase(name);
      continue;
    }
    // Starting from the server's copy keeps its other fields, such as updateTime; a document known
    // only from writes starts from an empty one.
    DocumentSnapshot snapshot = found != view.end() ? found->second : missingSnapshot(path);
    snapshot.exists = true;
    snapshot.data = std::move(*data);
    snapshot.metadata.hasPendingWrites = pending;
    view[name] = std::move(snapshot);
  }
  return view;
}

// Builds the current view and calls the callback if it differs from what was last delivered.
void ListenTarget::deliver() {
  const auto view = compensatedView(cacheView_ ? cachedView() : view_);
  if (documentPath_) {
    const auto found = view.find(documentsRoot_ + "/" + *documentPath_);
    DocumentSnapshot snapshot =
        found != view.end() ? found->second : missingSnapshot(*documentPath_);
    // Not part of the comparison below, so the server confirming the same data the cache showed
    // brings no second event.
    snapshot.metadata.isFromCache = cacheView_;
    // Only data changes are events: a write acknowledged as it was shown brings none.
    const bool changed = !delivered_ || deliveredDocs_.front().exists != snapshot.exists ||
                         deliveredDocs_.front().data != snapshot.data;
    if (!changed) return;
    // Recorded before the callback runs, so that a write made inside it is compared with this
    // snapshot.
    delivered_ = true;
    deliveredDocs_ = {snapshot};
    const auto onDocument = onDocument_;
    const CallbackScope scope(this);
    try {
      onDocument(snapshot);
    } catch (const std::exception& thrown) {
      TazelLogger::error<ListenTarget>("Snapshot listener threw",
                                       {.error = LogError::of(thrown), .method = "deliver"});
    }
    return;
  }

  QuerySnapshot snapshot;
  snapshot.metadata.isFromCache = cacheView_;
  snapshot.docs.reserve(view.size());
  for (const auto& [name, doc] : view) {
    snapshot.docs.push_back(doc);
    snapshot.docs.back().metadata.isFromCache = cacheView_;
  }
  // The view comes ordered by resource name, and a stable sort keeps that order where queryLess()
  // sees no difference.
  std::stable_sort(snapshot.docs.begin(), snapshot.docs.end(),
                   [this](const auto& a, const auto& b) { return queryLess(*query_, a, b); });
  // Cut after the overlay and the sort: with a limit of 10, a local write that adds an eleventh
  // document pushes out the last in order.
  if (query_->limitCount() &&
      snapshot.docs.size() > static_cast<std::size_t>(*query_->limitCount())) {
    snapshot.docs.resize(static_cast<std::size_t>(*query_->limitCount()));
  }
  // Counted after the cut, so a pending write on a document beyond the limit does not mark the
  // result.
  for (const auto& doc : snapshot.docs) {
    snapshot.metadata.hasPendingWrites =
        snapshot.metadata.hasPendingWrites || doc.metadata.hasPendingWrites;
  }

  // The changes are found by path. From [a, b] to [b, c], a is removed from index 0 and c is added
  // at index 1; b moves but keeps its data, so it is not reported.
  std::map<std::string, int> oldIndex;
  for (int i = 0; i < static_cast<int>(deliveredDocs_.size()); ++i) {
    oldIndex[deliveredDocs_[static_cast<std::size_t>(i)].path] = i;
  }
  std::map<std::string, int> newIndex;
  for (int i = 0; i < static_cast<int>(snapshot.docs.size()); ++i) {
    newIndex[snapshot.docs[static_cast<std::size_t>(i)].path] = i;
  }
  for (const auto& old : deliveredDocs_) {
    if (!newIndex.contains(old.path)) {
      snapshot.docChanges.push_back({DocumentChange::Type::removed, old, oldIndex[old.path], -1});
    }
  }
  for (const auto& doc : snapshot.docs) {
    const auto previous = oldIndex.find(doc.path);
    if (previous == oldIndex.end()) {
      snapshot.docChanges.push_back({DocumentChange::Type::added, doc, -1, newIndex[doc.path]});
      continue;
    }
    const auto& before = deliveredDocs_[static_cast<std::size_t>(previous->second)];
    if (before.data != doc.data) {
      snapshot.docChanges.push_back(
          {DocumentChange::Type::modified, doc, previous->second, newIndex[doc.path]});
    }
  }
  // The first delivery goes out even when empty, as the listener must learn that nothing matches.
  if (delivered_ && snapshot.docChanges.empty()) return;
  delivered_ = true;
  deliveredDocs_ = snapshot.docs;
  const auto onQuery = onQuery_;
  const CallbackScope scope(this);
  try {
    onQuery(snapshot);
  } catch (const std::exception& thrown) {
    TazelLogger::error<ListenTarget>("Snapshot listener threw",
                                     {.error = LogError::of(thrown), .method = "deliver"});
  }
}

}  // namespace meridale::firestore_detail
