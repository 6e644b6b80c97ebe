#pragma once

#include <QCoroTask>

#include <optional>

#include <core/model/changelog.h>

namespace meridale {

// The newest release note of the cloud collection "changelogs" (by "date"), none when there is
// none. Throws when the read fails or the document is not a release note.
class ChangelogSource {
 public:
  virtual ~ChangelogSource() = default;
  virtual QCoro::Task<std::optional<Changelog>> latest() = 0;
};

// Where release notes and their errors are shown: the root view's sheets and dialogs.
class ChangelogPresenter {
 public:
  virtual ~ChangelogPresenter() = default;
  // Whether the root view is in place to show anything.
  virtual bool hasContext() const = 0;
  // Shows the what's-new sheet and returns without waiting for it to close.
  virtual void showWhatsNew(const Changelog& changelog) = 0;
  // Shows the error dialog; completes when it is closed.
  virtual QCoro::Task<void> showChangelogError() = 0;
};

}  // namespace meridale
