/*
 * Talks HTTP to the storage service from coroutines. Reads, deletes and listings normalize the
 * path, build a URL from it and go through authorizedCall(), which adds the user's token if
 * someone is signed in; errorOf() turns a bad status into a StorageException. putData() instead
 * hands the caller an UploadTask, which opens an upload session and sends the bytes piece by
 * piece, each after the previous one was accepted. Progress and outcome live in snapshot_, which
 * result() reads once finished() has fired. A cancel only sets a flag and aborts the request in
 * flight; upload() acts on the flag when it resumes.
 */
#include "firebase/firebase_storage.h"

#include <records/json.h>
#include <tazel_logger/tazel_logger.h>
#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QTimer>

#include "firebase/auth_exception.h"
#include "firebase/firebase_auth.h"
#include "http_call.h"

namespace meridale {

// The base class is initialized before the members, so the text is built while `code` still holds
// its value; only then is it moved into code_. A code of "unauthorized" gives a text that starts
// with "[storage/unauthorized]".
StorageException::StorageException(std::string code, std::string message, int httpStatus)
    : std::runtime_error("[storage/" + code + "] " + message),
      code_(std::move(code)),
      httpStatus_(httpStatus) {}

namespace {

// Meant for results already found unsuccessful: it does not look for success, so a 200 passed in
// would come out as "unknown".
StorageException errorOf(const detail::HttpResult& result, const std::string& path) {
  // Comes before the switch because status 0 is no HTTP answer at all; otherwise a lost connection
  // would be reported as "unknown" with status 0.
  if (!result.answered())
    return StorageException("network-request-failed", result.errorString.toStdString());
  switch (result.status) {
    case 401:
      return StorageException("unauthenticated", "Not signed in to upload or read " + path, 401);
    case 403:
      return StorageException("unauthorized", "No permission for " + path, 403);
    case 404:
      return StorageException("object-not-found", "No object at " + path, 404);
    default:
      return StorageException(
          "unknown",
          "The service answered with HTTP status " + std::to_string(result.status) + " for " + path,
          result.status);
  }
}

// Shared by getMetadata() and the last answer of an upload. Parsing does not throw on malformed
// text but yields a discarded value, which the object check then rejects along with arrays and
// plain values.
FullMetadata metadataFrom(const QByteArray& body) {
  const Json json = Json::parse(body.begin(), body.end(), nullptr, false);
  if (!json.is_object()) throw StorageException("unknown", "The service's metadata is not JSON");
  FullMetadata metadata;
  metadata.bucket = json.value("bucket", "");
  metadata.fullPath = json.value("name", "");
  metadata.contentType = json.value("contentType", "");
  const auto size = json.find("size");
  // The size may come as a JSON number or as a string of digits. Without a size the field keeps
  // its default; a size that is present but unusable, such as -1, 1.5 or "12a", is an error.
  if (size != json.end()) {
    // A count of bytes the service can hold (5 TiB per object), or the answer is broken.
    constexpr std::int64_t kMaxObjectBytes = std::int64_t{5} << 40;
    std::optional<std::int64_t> bytes;
    if (size->is_number_unsigned() && size->get<std::uint64_t>() <= kMaxObjectBytes) {
      bytes = size->get<std::int64_t>();
    } else if (size->is_string()) {
      const auto text = size->get<std::string>();
      // Fifteen digits hold the 13-digit limit and still fit in 64 bits, so stoll() below cannot
      // overflow or throw. A longer string is refused even if it only has leading zeros.
      bool ok = !text.empty() && text.size() <= 15 &&
                text.find_first_not_of("0123456789") == std::string::npos;
      if (ok) bytes = std::stoll(text);
    }
    if (!bytes || *bytes > kMaxObjectBytes) {
      throw StorageException("unknown",
                             "The service's metadata has an invalid size: " + size->dump());
    }
    metadata.size = *bytes;
  }
  const auto custom = json.find("metadata");
  // Values that are not strings are skipped without an error, so one odd entry does not cost the
  // caller the whole metadata.
  if (custom != json.end() && custom->is_object())
    for (const auto& [key, value] : custom->items())
      if (value.is_string()) metadata.customMetadata.set(key, value.get<std::string>());
  metadata.downloadTokens = json.value("downloadTokens", "");
  return metadata;
}

// Encodes the slash as well: "a/b c" becomes "a%2Fb%20c". That keeps an object path a single URL
// segment after "/o/".
QByteArray encoded(const std::string& text) {
  return QUrl::toPercentEncoding(QString::fromStdString(text));
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme() == b.scheme() && a.host() == b.host() &&
         a.port(a.scheme() == "https" ? 443 : 80) == b.port(b.scheme() == "https" ? 443 : 80);
}

}  // namespace

// ---- FirebaseStorage ----

FirebaseStorage::FirebaseStorage(FirebaseOptions options, FirebaseAuth* auth, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      auth_(auth),
      network_(new QNetworkAccessManager(this)) {}

FirebaseStorage::~FirebaseStorage() = default;

// Zero must be refused: upload() would send empty pieces without its offset ever advancing.
// upload() reads the size anew for each piece, so a change also affects an upload already running,
// from its next piece on.
void FirebaseStorage::setChunkSize(std::int64_t bytes) {
  if (bytes <= 0) throw StorageException("invalid-argument", "The chunk size must be positive");
  chunkSize_ = bytes;
}

// Drops leading, trailing and doubled slashes: "/a//b/" becomes "a/b". A path of nothing but
// slashes throws. Normalizing twice changes nothing, so getDownloadUrl() can pass its result on to
// getMetadata().
std::string FirebaseStorage::normalizedPath(const std::string& path) {
  std::string out;
  for (const auto& part : QString::fromStdString(path).split('/', Qt::SkipEmptyParts)) {
    if (!out.empty()) out += '/';
    out += part.toStdString();
  }
  if (out.empty()) throw StorageException("invalid-argument", "An object path must not be empty");
  return out;
}

// Joined in encoded form and read back with fromEncoded(), so the escapes made by encoded() are
// not escaped a second time.
QUrl FirebaseStorage::bucketUrl() const {
  return QUrl::fromEncoded(options_.storageBaseUrl().toEncoded() + "/b/" +
                           encoded(options_.storageBucket) + "/o");
}

QUrl FirebaseStorage::objectUrl(const std::string& path) const {
  return QUrl::fromEncoded(bucketUrl().toEncoded() + '/' + encoded(path));
}

// Gives the whole header value, or nullopt when nobody is signed in or the auth object is gone;
// the request then goes out without the header. A failure to get a token is reported as a
// StorageException, so callers deal with one exception type.
QCoro::Task<std::optional<std::string>> FirebaseStorage::authorization() {
  QPointer<FirebaseAuth> auth = auth_;
  if (!auth || !auth->currentUser()) co_return std::nullopt;
  try {
    co_return "Firebase " + co_await auth->getIdToken();
  } catch (const AuthException& error) {
    throw StorageException("unauthenticated", error.what(), 401);
  }
}

// The path is checked here, so an empty one throws at once instead of failing the task later. The
// caller owns the task, and destroying it cancels the upload.
std::unique_ptr<UploadTask> FirebaseStorage::putData(std::string path, QByteArray data,
                                                     SettableMetadata metadata) {
  std::unique_ptr<UploadTask> task(
      new UploadTask(this, normalizedPath(path), std::move(data), std::move(metadata)));
  // Starting from the event loop gives the caller time to connect to the task's signals before the
  // first snapshot. With the task as context, the timer does not fire if the task is deleted
  // before then.
  QTimer::singleShot(0, task.get(), [task = task.get()] { task->run(); });
  return task;
}

QCoro::Task<detail::HttpResult> FirebaseStorage::authorizedCall(QUrl url, const char* verb) {
  QPointer<FirebaseStorage> self(this);
  const auto token = co_await authorization();
  // Getting the token may suspend, and network_ belongs to this client, so it must not be touched
  // once the client is gone.
  if (!self) throw StorageException("canceled", "The storage client was destroyed");
  QNetworkRequest request(url);
  if (token) request.setRawHeader("Authorization", QByteArray::fromStdString(*token));
  QByteArray method(verb);
  QByteArray noBody;
  co_return co_await detail::sendRequest(*network_, request, method, noBody);
}

// `path` is taken by value so that it lives in the coroutine's frame and is still there for the
// error text after the wait.
QCoro::Task<FullMetadata> FirebaseStorage::getMetadata(std::string path) {
  path = normalizedPath(path);
  const QUrl url = objectUrl(path);
  const auto result = co_await authorizedCall(url, "GET");
  if (result.status != 200) throw errorOf(result, path);
  co_return metadataFrom(result.body);
}

QCoro::Task<QUrl> FirebaseStorage::getDownloadUrl(std::string path) {
  path = normalizedPath(path);
  const FullMetadata metadata = co_await getMetadata(path);
  // The service may list several tokens separated by commas; the first is used, so "t1,t2" gives
  // "t1". An empty list gives an empty string, which throws below.
  const auto token = QString::fromStdString(metadata.downloadTokens).split(',').value(0);
  if (token.isEmpty())
    throw StorageException("no-download-url", "The object has no download token: " + path);
  QUrl url = objectUrl(path);
  url.setQuery("alt=media&token=" + QUrl::toPercentEncoding(token));
  co_return url;
}

QCoro::Task<QByteArray> FirebaseStorage::getData(std::string path, std::int64_t maxSize) {
  path = normalizedPath(path);
  QUrl url = objectUrl(path);
  url.setQuery(QStringLiteral("alt=media"));
  const auto result = co_await authorizedCall(url, "GET");
  if (result.status != 200) throw errorOf(result, path);
  // A body of exactly maxSize bytes is accepted.
  if (result.body.size() > maxSize)
    throw StorageException("invalid-argument", "The object is larger than the allowed size");
  co_return result.body;
}

QCoro::Task<void> FirebaseStorage::deleteObject(std::string path) {
  path = normalizedPath(path);
  const QUrl url = objectUrl(path);
  const auto result = co_await authorizedCall(url, "DELETE");
  // 204 is success with no body. A missing object is not: 404 throws "object-not-found".
  if (result.status != 200 && result.status != 204) throw errorOf(result, path);
}

// Follows nextPageToken until a page comes without one. An error on a later page throws, and the
// names gathered so far are lost. The appended slash keeps "photos" from matching "photos2/x".
QCoro::Task<std::vector<std::string>> FirebaseStorage::listAll(std::string prefix) {
  prefix = normalizedPath(prefix) + '/';
  std::vector<std::string> paths;
  std::string pageToken;
  // Bounded, so a service that keeps handing out the same page cannot hold us forever.
  for (int page = 0; page < 1000; ++page) {
    QUrl url = bucketUrl();
    QByteArray query = "prefix=" + encoded(prefix);
    if (!pageToken.empty()) query += "&pageToken=" + encoded(pageToken);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    const auto result = co_await authorizedCall(url, "GET");
    if (result.status != 200) throw errorOf(result, prefix);
    const Json json = Json::parse(result.body.begin(), result.body.end(), nullptr, false);
    if (!json.is_object()) throw StorageException("unknown", "The service's listing is not JSON");
    if (const auto items = json.find("items"); items != json.end() && items->is_array()) {
      for (const auto& item : *items) {
        const auto name = item.is_object() ? item.value("name", "") : std::string();
        // Only what lies under the folder asked for.
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
          paths.push_back(name);
        }
      }
    }
    pageToken = json.value("nextPageToken", "");
    if (pageToken.empty()) co_return paths;
  }
  throw StorageException("unknown", "The listing of " + prefix + " did not end");
}

// ---- UploadTask ----

UploadTask::UploadTask(FirebaseStorage* storage, std::string path, QByteArray data,
                       SettableMetadata metadata)
    : storage_(storage),
      path_(std::move(path)),
      data_(std::move(data)),
      metadata_(std::move(metadata)) {
  snapshot_.totalBytes = data_.size();
}

// The flag is set before the abort because abort() can resume upload() at once, and upload() reads
// the flag to tell a cancel from a network failure.
UploadTask::~UploadTask() {
  cancelRequested_ = true;
  if (inFlight_) inFlight_->abort();
}

bool UploadTask::isFinished() const {
  return snapshot_.state == TaskState::success || snapshot_.state == TaskState::canceled ||
         snapshot_.state == TaskState::error;
}

// True means the request to cancel was taken, not that the task has ended: the canceled state
// follows when run() resumes. A second call, or one after the end, returns false.
bool UploadTask::cancel() {
  if (isFinished() || cancelRequested_) return false;
  cancelRequested_ = true;
  if (inFlight_) inFlight_->abort();
  return true;
}

// snapshot_ is updated before either signal, so slots and a waiting result() see the new state.
// finished() comes after the last snapshotChanged().
void UploadTask::emitSnapshot(TaskState state, std::optional<FullMetadata> metadata) {
  snapshot_.state = state;
  snapshot_.metadata = std::move(metadata);
  emit snapshotChanged(snapshot_);
  if (isFinished()) emit finished();
}

void UploadTask::fail(const StorageException& error) {
  // Stored before the snapshot goes out, since finished() can wake result(), which throws this
  // value.
  failure_ = error;
  if (error.code() == "canceled") {
    emitSnapshot(TaskState::canceled);
  } else {
    TazelLogger::warning<UploadTask>(
        "Upload failed", {.data = Json{{"path", path_}, {"code", error.code()}}, .method = "run"});
    emitSnapshot(TaskState::error);
  }
}

// Turns whatever upload() throws into a final state, as nobody awaits this coroutine. A cancel
// made before the event loop got here ends the task without any request being sent.
QCoro::Task<void> UploadTask::run() {
  QPointer<UploadTask> self(this);
  started_ = true;
  std::optional<StorageException> failure;
  if (cancelRequested_) {
    failure = StorageException("canceled", "The upload was canceled");
  } else {
    emitSnapshot(TaskState::running);
    if (!self) co_return;
    try {
      co_await upload();
    } catch (const StorageException& error) {
      failure = error;
    } catch (const std::exception& error) {
      failure = StorageException("unknown", error.what());
    }
  }
  // The task may have been destroyed while upload() was suspended; fail() would then write to
  // freed members.
  if (!self) co_return;
  if (failure) fail(*failure);
}

QCoro::Task<void> UploadTask::upload() {
  QPointer<UploadTask> self(this);
  const auto canceled = [] { return StorageException("canceled", "The upload was canceled"); };
  QPointer<FirebaseStorage> storage = storage_;
  if (!storage) throw StorageException("canceled", "The storage client was destroyed");
  // Fetched once and used for the session's opening, every piece and the cancel request.
  const auto token = co_await storage->authorization();
  if (!self || !storage) co_return;
  if (cancelRequested_) throw canceled();

  const auto authorize = [&token](QNetworkRequest& request) {
    if (token) request.setRawHeader("Authorization", QByteArray::fromStdString(*token));
  };

  // Open a resumable upload session with the object's metadata.
  QUrl startUrl = storage->bucketUrl();
  startUrl.setQuery("name=" + encoded(path_));
  QNetworkRequest start(startUrl);
  authorize(start);
  start.setHeader(QNetworkRequest::ContentTypeHeader,
                  QStringLiteral("application/json; charset=utf-8"));
  start.setRawHeader("X-Goog-Upload-Protocol", "resumable");
  start.setRawHeader("X-Goog-Upload-Command", "start");
  start.setRawHeader("X-Goog-Upload-Header-Content-Length", QByteArray::number(data_.size()));
  start.setRawHeader("X-Goog-Upload-Header-Content-Type",
                     QByteArray::fromStdString(metadata_.contentType));
  Json custom = Json::object();
  for (const auto& [key, value] : metadata_.customMetadata) custom[key] = value;
  Json description = {{"name", path_}, {"metadata", custom}};
  if (!metadata_.contentType.empty()) description["contentType"] = metadata_.contentType;
  const auto opened = co_await detail::sendRequest(
      *storage->network_, start, "POST", QByteArray::fromStdString(description.dump()), &inFlight_);
  if (!self || !storage) co_return;
  // Tested before the status because an aborted request has status 0 and would otherwise be
  // reported as "network-request-failed".
  if (cancelRequested_) throw canceled();
  if (opened.status != 200) throw errorOf(opened, path_);
  const QUrl sessionUrl = QUrl::fromEncoded(opened.header("x-goog-upload-url"));
  // The session address comes from the peer: only our own storage endpoint is accepted.
  if (!sessionUrl.isValid() || !sameOrigin(sessionUrl, storage->options_.storageBaseUrl()))
    throw StorageException("unknown", "The service gave an unexpected upload address");

  // The answer is ignored, so the task ends as canceled even if the service refuses. inFlight_ is
  // not passed, so cancel() cannot abort this request.
  const auto sendCancel = [&]() -> QCoro::Task<void> {
    QNetworkRequest request(sessionUrl);
    authorize(request);
    request.setRawHeader("X-Goog-Upload-Command", "cancel");
    co_await detail::sendRequest(*storage->network_, request, "POST", {});
  };

  std::int64_t offset = 0;
  const std::int64_t total = data_.size();
  while (true) {
    // Catches a cancel() called from a slot of snapshotChanged() after the previous piece; the
    // test after sendRequest() catches one made while a piece was under way.
    if (cancelRequested_) {
      co_await sendCancel();
      throw canceled();
    }
    // With 10 bytes and a chunk size of 4 the pieces are 0+4, 4+4 and 8+2, the last one
    // finalizing. With 8 bytes the second piece already finalizes, so no empty piece follows.
    // Empty data makes one piece of length 0 that finalizes at once.
    const std::int64_t length = std::min(storage->chunkSize(), total - offset);
    const bool last = offset + length >= total;
    QNetworkRequest piece(sessionUrl);
    authorize(piece);
    piece.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    piece.setRawHeader("X-Goog-Upload-Command", last ? "upload, finalize" : "upload");
    piece.setRawHeader("X-Goog-Upload-Offset", QByteArray::number(offset));
    const auto answer = co_await detail::sendRequest(*storage->network_, piece, "POST",
                                                     data_.mid(offset, length), &inFlight_);
    if (!self || !storage) co_return;
    if (cancelRequested_) {
      co_await sendCancel();
      throw canceled();
    }
    if (answer.status != 200) throw errorOf(answer, path_);
    offset += length;
    snapshot_.bytesTransferred = offset;
    if (last) {
      // The metadata is parsed before emitSnapshot() runs, so if it is broken the task never shows
      // success and run() ends it with an error, although all bytes were sent.
      emitSnapshot(TaskState::success, metadataFrom(answer.body));
      co_return;
    }
    emitSnapshot(TaskState::running);
    if (!self) co_return;
  }
}

// Can be called before or after the end: a finished task answers without waiting. Failure and
// cancel are thrown as the exception kept by fail().
QCoro::Task<TaskSnapshot> UploadTask::result() {
  QPointer<UploadTask> self(this);
  if (!isFinished()) co_await qCoro(this, &UploadTask::finished);
  if (!self) throw StorageException("canceled", "The upload task was destroyed");
  if (snapshot_.state != TaskState::success)
    throw failure_.value_or(StorageException("unknown", "The upload failed"));
  co_return TaskSnapshot(snapshot_);  // a copy: co_return would move from the member
}

}  // namespace meridale
