#pragma once

#include <QPointer>
#include <QQuickItem>

#include <functional>
#include <utility>

#include "updates/changelog_source.h"

namespace meridale {

class Box;

// Shows release notes over the root view: the what's-new bottom sheet through the application's
// sheet presenter, and the error dialog. Texts come from the catalogue of the root view's
// localisation scope; a root without one is a programming error.
class QuickChangelogPresenter final : public ChangelogPresenter {
 public:
  // Over the root view `root` gives, once it is built (none before).
  explicit QuickChangelogPresenter(std::function<QQuickItem*()> root = {})
      : root_(std::move(root)) {}

  // The root view, once it is built.
  void setRoot(QQuickItem* root) {
    root_ = [view = QPointer<QQuickItem>(root)] { return view.data(); };
  }
  // The box "settings", for the 24-hour and digit choices of the release date.
  void setSettings(const Box* settings) { settings_ = settings; }

  bool hasContext() const override;
  void showWhatsNew(const Changelog& changelog) override;
  QCoro::Task<void> showChangelogError() override;

 private:
  QQuickItem* root() const { return root_ ? root_() : nullptr; }

  std::function<QQuickItem*()> root_;
  const Box* settings_ = nullptr;
};

}  // namespace meridale
