/*
 * Follows server writes to their outcome and decides whether a refused one may be undone locally.
 * The ledger numbers the updates of a key, trackServerWrite reports refusals, awaitServerWrite
 * adds a time limit, and revertRefusedWrite restores the old value only if its ticket is still the
 * newest. A cancelled or unanswered write counts as pending, not as rejected.
 */
#include "services/write_ledger.h"

#include <memory>

#include <tazel_logger/tazel_logger.h>

#include "services/completer.h"

namespace meridale {

std::string toString(ServerWriteOutcome outcome) {
  switch (outcome) {
    case ServerWriteOutcome::acked:
      return "ServerWriteOutcome.acked";
    case ServerWriteOutcome::rejected:
      return "ServerWriteOutcome.rejected";
    case ServerWriteOutcome::pending:
      return "ServerWriteOutcome.pending";
  }
  return "ServerWriteOutcome.pending";
}

// A new key starts from 0, so its first ticket is 1. The caller keeps the ticket to show later
// that no newer update has been made.
int LocalWriteLedger::mark(const std::string& key) {
  return ++counters_[key];
}

// After two marks of one key, ticket 1 is stale and ticket 2 is the latest. A key that was never
// marked has no latest ticket.
bool LocalWriteLedger::isLatest(const std::string& key, int ticket) const {
  auto found = counters_.find(key);
  return found != counters_.end() && found->second == ticket;
}

void trackServerWrite(const cloud::CloudWritePtr& write, RefusalHandler onRefusal) {
  write->onSettled([onRefusal = std::move(onRefusal)](std::exception_ptr error) {
    if (!error) return;
    if (cloud::isWriteCancellation(error)) {
      // Dropped unanswered, not refused: the local copy stays, the next snapshot decides.
      TazelLogger::warning(
          "A write was dropped before the server answered; keeping the local copy.",
          {.data = Json{{"error", LogError::of(error).message}}, .method = "trackServerWrite"});
      return;
    }
    try {
      // A std::exception from the handler is logged here, so it does not escape into the code that
      // settles the write.
      onRefusal(error);
    } catch (const std::exception& e) {
      TazelLogger::error("Refusal handler failed",
                         {.error = LogError::of(e), .method = "trackServerWrite"});
    }
  });
}

namespace {

std::string durationText(std::chrono::milliseconds timeout) {
  // The standard text of a duration: hours:minutes:seconds.microseconds.
  const auto total = timeout.count();
  // For 3723004 ms the parts are 1 hour, 2 minutes, 3 seconds and 4000 microseconds, giving
  // "1:02:03.004000". Hours are not wrapped at 24.
  const auto hours = total / 3600000;
  const auto minutes = (total / 60000) % 60;
  const auto seconds = (total / 1000) % 60;
  const auto micros = (total % 1000) * 1000;
  char text[64];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%06lld", static_cast<long long>(hours),
                static_cast<long long>(minutes), static_cast<long long>(seconds),
                static_cast<long long>(micros));
  return text;
}

}  // namespace

// Waits for whichever comes first, the write settling or the timeout. The timeout does not cancel
// the write, and the refusal handler stays registered, so a refusal that comes after `pending` was
// returned still reaches it.
QCoro::Task<ServerWriteOutcome> awaitServerWrite(cloud::CloudWritePtr write, std::string label,
                                                 RefusalHandler onRefusal, TimerSource& timers,
                                                 std::chrono::milliseconds timeout) {
  Completer<ServerWriteOutcome> outcome;
  trackServerWrite(write, std::move(onRefusal));
  // Registered after the refusal handler, so `rejected` is seen only once the handler ran.
  write->onSettled([outcome](std::exception_ptr error) mutable {
    if (cloud::isWriteCancellation(error)) {
      outcome.complete(ServerWriteOutcome::pending);
    } else {
      outcome.complete(error ? ServerWriteOutcome::rejected : ServerWriteOutcome::acked);
    }
  });
  auto timer =
      timers.start(timeout, [outcome]() mutable { outcome.complete(ServerWriteOutcome::pending); });
  const ServerWriteOutcome result = co_await outcome.future();
  // Stops the timer when the write settled first; after a timeout it has already fired.
  timer->cancel();
  if (result == ServerWriteOutcome::pending) {
    TazelLogger::warning("Server has not acknowledged a write; proceeding on the local queue.",
                         {.data = Json{{"write", label}, {"timeout", durationText(timeout)}},
                          .method = "awaitServerWrite"});
  }
  co_return result;
}

// Returns true only when the revert ran to its end. A stale ticket or a std::exception from the
// action gives false.
bool revertRefusedWrite(const std::string& label, const std::string& key,
                        const LocalWriteLedger& ledger, const RevertAction& revert, int ticket) {
  // Reverting now would overwrite the newer update with a value from before both: if A became B
  // and then C, a refusal of B must not bring A back.
  if (!ledger.isLatest(key, ticket)) {
    TazelLogger::warning("Not reverting a refused write; a newer update already superseded it.",
                         {.data = Json{{"write", label}}, .method = "revertRefusedWrite"});
    return false;
  }
  try {
    revert();
  } catch (const std::exception& e) {
    TazelLogger::error(
        "Failed to revert a refused write. The local copy stays out of step with the server "
        "until the next snapshot corrects it.",
        {.error = LogError::of(e),
         .stackTrace = StackTrace::current(),
         .data = Json{{"write", label}},
         .method = "revertRefusedWrite"});
    return false;
  }
  TazelLogger::warning("Reverted a refused write to its previous local value.",
                       {.data = Json{{"write", label}}, .method = "revertRefusedWrite"});
  return true;
}

}  // namespace meridale
