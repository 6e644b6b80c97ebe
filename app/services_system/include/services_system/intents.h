#pragma once

#include <QObject>
#include <QVariantList>

#include <functional>
#include <utility>

#include <core/model/entity.h>

namespace meridale {

// An action typed by the intent it handles; the context is the item the intent was raised in,
// possibly none. Always enabled.
template <typename Intent, typename Result>
class ContextCallbackAction {
 public:
  using Callback = std::function<Result(QObject* context, const Intent& intent)>;

  explicit ContextCallbackAction(Callback callback) : callback_(std::move(callback)) {}

  Result invoke(const Intent& intent, QObject* context = nullptr) const {
    return callback_(context, intent);
  }
  bool isEnabled() const { return true; }

 private:
  Callback callback_;
};

struct ShareEntityIntent {
  Entity entity;
};

// Both lists come from the tag-group card and go to its share sheet unchanged.
struct ShareBulkTagEntityIntent {
  QVariantList first;
  QVariantList second;
};

struct DevModeIntent {};

// The root view's actions. The share actions open their sheet in the raising context and answer
// true; without a context they open nothing and answer false.
using ShareEntityAction = ContextCallbackAction<ShareEntityIntent, bool>;
using ShareBulkTagEntityAction = ContextCallbackAction<ShareBulkTagEntityIntent, bool>;
using DevModeAction = ContextCallbackAction<DevModeIntent, void>;

ShareEntityAction makeShareEntityAction(
    std::function<void(QObject* context, const Entity& entity)> openShareSheet);
ShareBulkTagEntityAction makeShareBulkTagEntityAction(
    std::function<void(QObject* context, const QVariantList& first, const QVariantList& second)>
        openShareSheet);
// Runs toggleDebugMode.
DevModeAction makeDevModeAction();

}  // namespace meridale
