/*
 * Turns a DSN into the address events are posted to, and a captured event into the text that is
 * posted. Parsing comes first and throws on a DSN that does not fit, so the envelope builder
 * receives its parts already checked. The builder assembles the event as JSON, serialises it, and
 * only then writes the item header, which must state the length of that text. The event id and the
 * time are passed in, so the result depends on the arguments alone.
 */
#include "crash_reporting/crash_envelope.h"

#include <QHostAddress>
#include <QUuid>

#include <tazel_logger/iso_time.h>

namespace meridale {

namespace {

bool isLoopbackHost(const QString& host) {
  return host == u"localhost" || QHostAddress(host).isLoopback();
}

std::string timeText(TimePoint time) {
  return utcIso8601Text(std::chrono::time_point_cast<std::chrono::system_clock::duration>(time));
}

// The object file's own name: the folders above it may name the user.
std::string fileNameOf(const std::string& library) {
  // "/home/ada/lib/libx.so" becomes "libx.so"; a name without a slash is kept whole.
  const std::size_t slash = library.find_last_of('/');
  return slash == std::string::npos ? library : library.substr(slash + 1);
}

Json framesOf(const StackTrace& trace) {
  // The service lists frames from the outermost call in; ours start innermost.
  Json frames = Json::array();
  const auto& parsed = trace.parsedFrames();
  for (auto frame = parsed.rbegin(); frame != parsed.rend(); ++frame) {
    Json entry = Json::object();
    // A frame without a member name still gets an entry, so the depth of the stack stays right.
    // Package, line and column are left out when unknown.
    entry["function"] = frame->member.value_or("?");
    if (!frame->library.empty()) entry["package"] = fileNameOf(frame->library);
    if (frame->line) entry["lineno"] = *frame->line;
    if (frame->column) entry["colno"] = *frame->column;
    frames.push_back(std::move(entry));
  }
  return frames;
}

}  // namespace

CrashDsn CrashDsn::parse(const std::string& text) {
  // Strict mode rejects malformed text where the default mode would try to mend it.
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty())
    throw CrashDsnError("The crash-reporting DSN is not a URL");
  const bool https = url.scheme() == u"https";
  const bool localHttp = url.scheme() == u"http" && isLoopbackHost(url.host());
  if (!https && !localHttp) {
    throw CrashDsnError("The crash-reporting DSN must use https (http only to a loopback host)");
  }
  if (url.userName().isEmpty()) throw CrashDsnError("The crash-reporting DSN names no key");
  QString path = url.path();
  // The last path segment is the project and what precedes it stays as a prefix. "/base/42" is cut
  // at index 5, giving project "42" and the endpoint path "/base/api/42/envelope/". A trailing
  // slash leaves the project empty and is refused.
  const qsizetype cut = path.lastIndexOf(u'/');
  const QString project = cut < 0 ? QString() : path.mid(cut + 1);
  if (project.isEmpty()) throw CrashDsnError("The crash-reporting DSN names no project");
  for (const QChar c : project) {
    if (!c.isLetterOrNumber() && c != u'-' && c != u'_') {
      throw CrashDsnError("The crash-reporting DSN's project is not a plain name");
    }
  }
  CrashDsn dsn;
  dsn.dsn = text;
  dsn.publicKey = url.userName().toStdString();
  dsn.projectId = project.toStdString();
  // Built from nothing, not copied from the DSN, so the key, a password or a query does not end up
  // in the address.
  QUrl endpoint;
  endpoint.setScheme(url.scheme());
  endpoint.setHost(url.host());
  if (url.port() != -1) endpoint.setPort(url.port());
  endpoint.setPath(path.left(cut) + QStringLiteral("/api/") + project +
                   QStringLiteral("/envelope/"));
  dsn.envelopeEndpoint = endpoint;
  return dsn;
}

std::string newCrashEventId() {
  // The Id128 form has neither braces nor hyphens, which leaves exactly the 32 digits.
  return QUuid::createUuid().toString(QUuid::Id128).toLower().toStdString();
}

std::string crashEnvelope(const CrashEvent& event, const CrashDsn& dsn, const CrashRelease& release,
                          const std::string& eventId, TimePoint now) {
  Json exception = Json::object();
  exception["type"] = event.error.type.empty() ? std::string("Error") : event.error.type;
  exception["value"] = event.error.message;
  if (event.stackTrace && !event.stackTrace->empty()) {
    exception["stacktrace"] = Json{{"frames", framesOf(*event.stackTrace)}};
  }

  Json breadcrumbs = Json::array();
  for (const CrashBreadcrumb& crumb : event.breadcrumbs) {
    Json entry = Json::object();
    entry["timestamp"] = timeText(crumb.timestamp);
    entry["message"] = crumb.message;
    entry["category"] = crumb.category;
    entry["level"] = std::string(memberName(crumb.level));
    breadcrumbs.push_back(std::move(entry));
  }

  Json payload = Json::object();
  payload["event_id"] = eventId;
  payload["timestamp"] = timeText(now);
  payload["platform"] = "native";
  payload["level"] = std::string(memberName(event.level));
  payload["logger"] = "tazel_logger";
  payload["release"] = "meridale@" + release.version;
  payload["environment"] = release.environment;
  payload["exception"] = Json{{"values", Json::array({exception})}};
  // Contexts that are not an object are replaced by an empty one, because setting a named member
  // on an array or a string would throw. An "os" entry set by the scope is overwritten.
  Json contexts = event.contexts.is_object() ? event.contexts : Json::object();
  contexts["os"] = Json{{"name", "Linux"}};
  payload["contexts"] = std::move(contexts);
  if (!breadcrumbs.empty()) payload["breadcrumbs"] = Json{{"values", std::move(breadcrumbs)}};
  // Texts the service cannot read are mended, not thrown over.
  constexpr auto mend = Json::error_handler_t::replace;
  // Invalid UTF-8 is replaced while writing; the default handler would throw. Compact output also
  // keeps the JSON on one line, as line breaks inside strings are escaped.
  const std::string body = payload.dump(-1, ' ', false, mend);

  Json header = Json::object();
  header["event_id"] = eventId;
  header["dsn"] = dsn.dsn;
  header["sent_at"] = timeText(now);
  Json item = Json::object();
  item["type"] = "event";
  // Counts the bytes of the text after mending, without the newline that follows it.
  item["length"] = body.size();
  item["content_type"] = "application/json";
  return header.dump(-1, ' ', false, mend) + '\n' + item.dump() + '\n' + body + '\n';
}

}  // namespace meridale
