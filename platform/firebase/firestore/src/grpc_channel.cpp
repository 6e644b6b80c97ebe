#include "grpc_channel.h"

#include <firebase/auth_exception.h>

#include <QDateTime>
#include <QTcpSocket>
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <qcoro6/qcoro/qcoroabstractsocket.h>

namespace meridale::firestore_detail {

namespace {
constexpr const char* kProductionHost = "firestore.googleapis.com:443";
}

GrpcChannel::GrpcChannel(const FirebaseOptions& options)
    : database_("projects/" + options.projectId + "/databases/(default)"),
      documentsRoot_(database_ + "/documents"),
      emulator_(!options.firestoreEmulatorHost.empty()),
      host_(emulator_ ? options.firestoreEmulatorHost : kProductionHost) {
  // The library's backup poller stays on: without it a channel whose server went away and came
  // back never connects again, and writes made meanwhile wait for good.
}

std::shared_ptr<GrpcChannel::Open> GrpcChannel::open() {
  // Made on the worker thread of the call that needs it: starting the library's threads and
  // reading the TLS roots stays out of the program's event loop.
  std::lock_guard lock(mutex_);
  if (auto open = open_.lock()) return open;
  grpc::ChannelArguments arguments;
  // Listen streams stay open for hours; keep idle connections alive through NATs. Servers take
  // pings more often than every five minutes for abuse and end the connection ("too_many_pings"),
  // failing the calls on it, so the pings come no more often than that.
  arguments.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, 5 * 60 * 1000);
  arguments.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 10000);
  // Queued writes wait for the connection; don't let its back-off grow to minutes.
  arguments.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 10000);
  auto open = std::make_shared<Open>();
  open->channel_ =
      grpc::CreateCustomChannel(host_,
                                emulator_ ? grpc::InsecureChannelCredentials()
                                          : grpc::SslCredentials(grpc::SslCredentialsOptions{}),
                                arguments);
  open->stub_ = google::firestore::v1::Firestore::NewStub(open->channel_);
  open_ = open;
  return open;
}

QCoro::Task<bool> GrpcChannel::answers() const {
  for (const char* proxy :
       {"grpc_proxy", "https_proxy", "http_proxy", "HTTPS_PROXY", "HTTP_PROXY"}) {
    const char* set = std::getenv(proxy);
    if (set != nullptr && *set != '\0') co_return true;
  }
  // "host:port", "[v6 address]:port"
  const auto colon = host_.rfind(':');
  if (colon == std::string::npos) co_return true;
  QString host = QString::fromStdString(host_.substr(0, colon));
  if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
  bool number = false;
  const quint16 port = QString::fromStdString(host_.substr(colon + 1)).toUShort(&number);
  if (!number) co_return true;
  QTcpSocket socket;
  socket.connectToHost(host, port);
  const bool connected = co_await qCoro(socket).waitForConnected(std::chrono::seconds(10));
  socket.abort();
  co_return connected;
}

std::unique_ptr<grpc::ClientContext> GrpcChannel::context(
    const std::optional<std::string>& token) const {
  auto context = std::make_unique<grpc::ClientContext>();
  context->AddMetadata("google-cloud-resource-prefix", database_);
  context->AddMetadata("x-goog-request-params", "database=" + database_);
  if (token && !token->empty()) context->AddMetadata("authorization", "Bearer " + *token);
  return context;
}

GrpcChannel::Call::Call(GrpcChannel& channel, const std::optional<std::string>& token)
    : channel_(channel), open_(channel.open()), context_(channel.context(token)) {
  std::lock_guard lock(channel_.mutex_);
  if (channel_.closed_) context_->TryCancel();
  channel_.calls_.insert(context_.get());
}

GrpcChannel::Call::~Call() {
  std::lock_guard lock(channel_.mutex_);
  channel_.calls_.erase(context_.get());
}

void GrpcChannel::cancelAll() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  for (auto* context : calls_) context->TryCancel();
}

bool endsSession(const std::exception& error) {
  const auto* refusal = dynamic_cast<const AuthException*>(&error);
  return refusal && refusal->endsSession();
}

int coalescedRetryDelay(int delayMs) {
  const qint64 step = std::max(1, delayMs / 4);
  const qint64 due = QDateTime::currentMSecsSinceEpoch() + delayMs;
  return static_cast<int>(delayMs + (step - due % step) % step);
}

FirestoreException toException(const grpc::Status& status) {
  return FirestoreException(firestoreErrorCode(static_cast<int>(status.error_code())),
                            status.error_message());
}

}  // namespace meridale::firestore_detail
