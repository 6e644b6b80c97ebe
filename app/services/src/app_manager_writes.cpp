/*
 * Follows a cloud write from the local change to the server's verdict and undoes the change if it
 * is refused. syncLocalWrite is the general path, and boundedAccountFieldWrite runs it for account
 * changes with restoreAccount as the undo step. The account lives both in the observable state and
 * in accountHolder_, so storing and restoring always touch the two together.
 */
#include "services/app_manager.h"

// Tracked writes: each local change is sent to the cloud and reverted when the server refuses it.

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include <box_store/box.h>
#include <state/action.h>
#include <tazel_storage/tazel_storage.h>

#include "app_manager_detail.h"
#include "services/detached_task.h"

namespace meridale {

using namespace app_manager_detail;

// ---------------------------------------------------------------- tracked writes

QCoro::Task<ServerWriteOutcome> AppManager::syncLocalWrite(
    std::string label, RevertAction revert, int ticket, cloud::CloudWritePtr write,
    bool waitForServer, std::string ledgerKey, std::chrono::milliseconds serverTimeout) {
  // The verdict can arrive after this object is gone or after the session has changed, so the
  // callback holds a weak pointer and the epoch at the start. A write begun in epoch 4 and refused
  // in epoch 5 is logged but not reverted.
  std::weak_ptr<AppManager> weak = weak_from_this();
  const int epoch = epoch_;
  auto onRefusal = [weak, label, ledgerKey, revert, ticket, epoch](std::exception_ptr error) {
    auto store = weak.lock();
    if (!store) return;
    store->logError("Server refused a write; reverting the local copy.", LogError::of(error),
                    StackTrace::current(), Json{{"write", label}});
    if (store->epoch_ != epoch) {
      // A refusal after sign-out must not touch what the next session keeps.
      store->logWarning("Not reverting a refused write; its session has ended.",
                        Json{{"write", label}}, "revertRefusedWrite");
      return;
    }
    revertRefusedWrite(label, ledgerKey, store->localWriteLedger_, revert, ticket);
  };
  // Without waiting, the caller gets pending at once. A later refusal still reaches onRefusal
  // through the tracked write.
  if (!waitForServer) {
    trackServerWrite(write, onRefusal);
    co_return ServerWriteOutcome::pending;
  }
  auto waiting = awaitServerWrite(write, label, onRefusal, *deps_.timers, serverTimeout);
  co_return co_await std::move(waiting);
}

void AppManager::storeAccount(const Account& account) {
  state_.account.set(account);
  accountHolder_->set(account);
}

// No previous account means there was none before the change, so the held copy is removed instead
// of overwritten.
void AppManager::restoreAccount(const std::optional<Account>& previous) {
  state_.account.set(previous);
  if (previous) {
    accountHolder_->set(*previous);
  } else {
    accountHolder_->remove();
  }
}

// previousAccount must be the account as it was before the local change, since a refusal puts
// exactly that value back.
QCoro::Task<bool> AppManager::boundedAccountFieldWrite(std::string label,
                                                       std::optional<Account> previousAccount,
                                                       int ticket, cloud::CloudWritePtr write) {
  std::weak_ptr<AppManager> weak = weak_from_this();
  auto syncing = syncLocalWrite(
      label,
      [weak, previousAccount] {
        if (auto store = weak.lock()) store->restoreAccount(previousAccount);
      },
      ticket, write, true, "account");
  const auto outcome = co_await std::move(syncing);
  // Only an outright rejection counts as failure; any other outcome, such as pending, gives true.
  co_return outcome != ServerWriteOutcome::rejected;
}

AccountWriter& AppManager::accountWriter() {
  if (!accountWriter_) accountWriter_ = std::make_shared<AccountWriter>(deps_.db);
  return *accountWriter_;
}

TagSlotPruner& AppManager::tagSlotPruner() {
  if (!tagSlotPruner_) {
    // Called for its side effect: it makes sure accountWriter_ exists, so that the pruner shares
    // the writer used elsewhere.
    accountWriter();
    tagSlotPruner_ = std::make_shared<TagSlotPruner>(deps_.db, accountWriter_);
  }
  return *tagSlotPruner_;
}

}  // namespace meridale
