/*
 * Builds the actions behind the share and developer mode intents, each wrapping a plain function.
 * The share actions hand the contents of the intent to the given opener and report whether it was
 * called. The developer mode action flips the process-wide flag and ignores its context.
 */
#include "services_system/intents.h"

#include "services_system/dev_mode.h"

namespace meridale {

ShareEntityAction makeShareEntityAction(
    std::function<void(QObject* context, const Entity& entity)> openShareSheet) {
  return ShareEntityAction(
      [open = std::move(openShareSheet)](QObject* context, const ShareEntityIntent& intent) {
        // Without a context the opener is not called, so it never has to deal with null.
        if (context == nullptr) return false;
        open(context, intent.entity);
        return true;
      });
}

ShareBulkTagEntityAction makeShareBulkTagEntityAction(
    std::function<void(QObject* context, const QVariantList& first, const QVariantList& second)>
        openShareSheet) {
  return ShareBulkTagEntityAction(
      [open = std::move(openShareSheet)](QObject* context, const ShareBulkTagEntityIntent& intent) {
        if (context == nullptr) return false;
        open(context, intent.first, intent.second);
        return true;
      });
}

DevModeAction makeDevModeAction() {
  return DevModeAction([](QObject*, const DevModeIntent&) { toggleDebugMode(); });
}

}  // namespace meridale
