/*
 * Keeps a process-wide tree of named loggers and hands each record to the listeners of its logger
 * and of all ancestors up to the root. Dots in a name define the tree: "a.b.c" hangs under "a.b".
 * Loggers are made on first request, together with any missing parents. Settings and loggers live
 * in one Registry that takes no lock, so calls from several threads have to be ordered by the
 * callers.
 */
#include "tazel_logger/logging_facility.h"

#include <map>

namespace meridale {

namespace {

struct Registry {
  bool hierarchical = false;
  // Not owned: whoever sets a clock keeps it alive until another one or null is set.
  const Clock* clock = nullptr;
  std::size_t nextSubscription = 1;
  // Loggers live for the process, so plain pointers to them stay valid.
  std::map<std::string, std::unique_ptr<NamedLogger>, std::less<>> loggers;
  // Points to the entry stored under the empty name in the map above.
  NamedLogger* root = nullptr;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

NamedLogger::NamedLogger(std::string fullName, NamedLogger* parent)
    : fullName_(std::move(fullName)), parent_(parent) {
  const auto dot = fullName_.rfind('.');
  name_ = dot == std::string::npos ? fullName_ : fullName_.substr(dot + 1);
}

bool NamedLogger::setLevel(std::optional<int> level) {
  // Without hierarchical logging only the root's level counts, so a level on any other logger is
  // refused.
  if (parent_ && !LoggingFacility::hierarchicalLoggingEnabled()) return false;
  if (!parent_ && !level) return false;  // the root always has a level
  level_ = level;
  return true;
}

// The nearest logger upwards that has its own level decides: "a.b" without one under "a" at 900
// gives 900. With the hierarchy off, the root's level holds for all.
int NamedLogger::effectiveLevel() const {
  if (LoggingFacility::hierarchicalLoggingEnabled()) {
    for (const NamedLogger* logger = this; logger; logger = logger->parent_) {
      if (logger->level_) return *logger->level_;
    }
  }
  const NamedLogger& root = LoggingFacility::root();
  return root.level_.value_or(LoggingFacility::defaultRootLevel);
}

void NamedLogger::log(int level, std::string message, std::optional<Json> object,
                      std::optional<LogError> error, std::optional<StackTrace> stackTrace) {
  if (!isLoggable(level)) return;
  // Built once, so listeners along the whole chain see the same time and content.
  const LogRecord record{level,
                         std::move(message),
                         std::move(object),
                         fullName_,
                         LoggingFacility::now(),
                         std::move(error),
                         std::move(stackTrace)};
  for (NamedLogger* logger = this; logger; logger = logger->parent_) {
    // By index: a listener may subscribe or cancel while a record is being delivered.
    for (std::size_t i = 0; i < logger->listeners_.size(); ++i) {
      // A copy, because a listener that cancels itself would otherwise destroy the function while
      // it runs.
      const auto handler = logger->listeners_[i].second;
      try {
        handler(record);
      } catch (...) {
        // A failing listener is passed over; the others still get the record.
      }
    }
  }
}

std::size_t NamedLogger::listen(LogRecordHandler handler) {
  // Numbers come from one counter for all loggers, so a number passed to the wrong logger's
  // cancel() matches nothing there.
  const std::size_t id = registry().nextSubscription++;
  listeners_.emplace_back(id, std::move(handler));
  return id;
}

void NamedLogger::cancel(std::size_t subscription) {
  std::erase_if(listeners_, [&](const auto& entry) { return entry.first == subscription; });
}

NamedLogger& LoggingFacility::root() {
  Registry& r = registry();
  if (!r.root) {
    auto root = std::unique_ptr<NamedLogger>(new NamedLogger("", nullptr));
    root->level_ = defaultRootLevel;
    r.root = root.get();
    r.loggers.emplace("", std::move(root));
  }
  return *r.root;
}

NamedLogger& LoggingFacility::logger(std::string_view fullName) {
  Registry& r = registry();
  if (fullName.empty()) return root();
  if (auto found = r.loggers.find(fullName); found != r.loggers.end()) return *found->second;
  const auto dot = fullName.rfind('.');
  // Parents are made first: "a.b.c" asks for "a.b", that for "a", and that for the root. The map
  // holds pointers, so the parent's address does not change when more loggers are added.
  NamedLogger& parent = dot == std::string_view::npos ? root() : logger(fullName.substr(0, dot));
  auto made = std::unique_ptr<NamedLogger>(new NamedLogger(std::string(fullName), &parent));
  // Taken before the pointer is moved into the map.
  NamedLogger& result = *made;
  r.loggers.emplace(std::string(fullName), std::move(made));
  return result;
}

bool LoggingFacility::hierarchicalLoggingEnabled() {
  return registry().hierarchical;
}
void LoggingFacility::setHierarchicalLoggingEnabled(bool enabled) {
  registry().hierarchical = enabled;
}

void LoggingFacility::setTimeSource(const Clock* clock) {
  registry().clock = clock;
}
LogTime LoggingFacility::now() {
  // A null clock means the system clock.
  const Clock* clock = registry().clock;
  return clock ? LogTime(clock->now()) : std::chrono::system_clock::now();
}

}  // namespace meridale
