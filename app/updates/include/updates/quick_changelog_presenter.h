#pragma once

#include <QPointer>
#include <QQuickItem>

#include "updates/changelog_source.h"

namespace meridale {

// Shows release notes over the root view: the what's-new bottom sheet through the application's
// sheet presenter, and the error dialog. Texts come from the catalogue of the root view's
// localisation scope (English without one).
class QuickChangelogPresenter final : public ChangelogPresenter {
 public:
  explicit QuickChangelogPresenter(QQuickItem* root = nullptr) : root_(root) {}

  // The root view, once it is built.
  void setRoot(QQuickItem* root) { root_ = root; }

  bool hasContext() const override;
  void showWhatsNew(const Changelog& changelog) override;
  QCoro::Task<void> showChangelogError() override;

 private:
  QPointer<QQuickItem> root_;
};

}  // namespace meridale
