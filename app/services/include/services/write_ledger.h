#pragma once

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <string>

#include "services/cloud_documents.h"
#include "services/timer_source.h"

namespace meridale {

enum class ServerWriteOutcome { acked, rejected, pending };

std::string toString(ServerWriteOutcome outcome);

// A counter per data key ("entity:<id>", "account", "user"). Every local write and every
// server-confirmed snapshot of a key takes the next ticket, so a refused write may restore the
// local copy only while its ticket is still the latest.
class LocalWriteLedger {
 public:
  int mark(const std::string& key);
  bool isLatest(const std::string& key, int ticket) const;

 private:
  std::map<std::string, int> counters_;
};

using RefusalHandler = std::function<void(std::exception_ptr error)>;
using RevertAction = std::function<void()>;

// Calls `onRefusal` once when the server refuses the write, whenever that happens. A write the
// client drops unanswered is no refusal: nothing is called.
void trackServerWrite(const cloud::CloudWritePtr& write, RefusalHandler onRefusal);

// Waits for the write at most `timeout`: acked, rejected (after `onRefusal` ran) or pending
// (no answer in time, or dropped unanswered by the client).
QCoro::Task<ServerWriteOutcome> awaitServerWrite(cloud::CloudWritePtr write, std::string label,
                                                 RefusalHandler onRefusal, TimerSource& timers,
                                                 std::chrono::milliseconds timeout);

// Runs `revert` unless a later ticket of the key superseded this write; whether it ran.
bool revertRefusedWrite(const std::string& label, const std::string& key,
                        const LocalWriteLedger& ledger, const RevertAction& revert, int ticket);

}  // namespace meridale
