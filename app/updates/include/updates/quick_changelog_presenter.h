#pragma once

#include <QPointer>
#include <QQuickItem>

#include "updates/changelog_source.h"

namespace meridale {

class Box;

// Shows release notes over the root view: the what's-new bottom sheet through the application's
// sheet presenter, and the error dialog. Texts come from the catalogue of the root view's
// localisation scope; a root without one is a programming error.
class QuickChangelogPresenter final : public ChangelogPresenter {
 public:
  explicit QuickChangelogPresenter(QQuickItem* root = nullptr) : root_(root) {}

  // The root view, once it is built.
  void setRoot(QQuickItem* root) { root_ = root; }
  // The box "settings", for the 24-hour and digit choices of the release date.
  void setSettings(const Box* settings) { settings_ = settings; }

  bool hasContext() const override;
  void showWhatsNew(const Changelog& changelog) override;
  QCoro::Task<void> showChangelogError() override;

 private:
  QPointer<QQuickItem> root_;
  const Box* settings_ = nullptr;
};

}  // namespace meridale
