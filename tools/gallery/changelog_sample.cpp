/*
 * Puts three release notes into an in-memory store and hands QML the page arguments, body and date
 * that go with them. The version strings are the link between the two halves: the arguments carry
 * only a version, which has to match one in the store. Body and date come from the same constants
 * as the newest entry, so they cannot drift apart from it.
 */
#include "changelog_sample.h"

#include <changelog/changelog_store.h>
#include <shell/page_args.h>
#include <state/view_scope.h>

#include <chrono>
#include <memory>

namespace meridale {

namespace {

// Midnight UTC, in milliseconds since 1970.
constexpr long long kNewest = 1796428800000LL;  // 5 December 2026

const char* const kBody =
    "## Faster cards\n\n"
    "Cards open **twice** as fast, and the sunlight slider follows your finger without a "
    "stutter.\n\n"
    "### Also new\n\n"
    "- Reminders can be sent to *all your devices*\n"
    "- The tray window remembers its place\n"
    "- Fixed the time difference of `Asia/Kathmandu`\n\n"
    "> Thank you for every report: they make Meridale better.\n\n"
    "| Platform | Status |\n|---|---|\n| Linux | Ready |\n| Windows | Ready |\n\n"
    "Read more on [our site](https://meridale.app/releases/2.2.0) or write to "
    "[support](mailto:support@meridale.app).\n";

TimePoint at(long long ms) {
  return TimePoint{std::chrono::milliseconds(ms)};
}

QVariant argsFor(std::string version) {
  ChangelogPageArgs args;
  args.version = std::move(version);
  return QVariant::fromValue(args);
}

}  // namespace

// The older dates are whole days before the newest: 45 days back is 21 October 2026, 120 days back
// is 7 August. The LL suffix matters, as 45 * 86'400'000 is 3'888'000'000 and overflows a 32-bit
// int.
void installChangelogSample(ViewScope& views) {
  views.provide(ChangelogViewServices{std::make_shared<MemoryChangelogStore>(std::vector<Changelog>{
      Changelog("2.0.0", "## Hello\n\nThe first release.", at(kNewest - 120LL * 86'400'000LL)),
      Changelog("2.1.0", "## Tags\n\nGroup people and places with tags.",
                at(kNewest - 45LL * 86'400'000LL)),
      Changelog("2.2.0", kBody, at(kNewest))})});
}

QVariant ChangelogSample::detailArgs() const {
  return argsFor("2.2.0");
}

QVariant ChangelogSample::editArgs() const {
  return argsFor("2.1.0");
}

QString ChangelogSample::body() const {
  return QString::fromUtf8(kBody);
}

// A double holds whole numbers exactly up to 2^53, far above this value, so no millisecond is
// lost.
double ChangelogSample::date() const {
  return static_cast<double>(kNewest);
}

}  // namespace meridale
