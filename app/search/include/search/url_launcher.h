#pragma once

#include <QUrl>

namespace meridale {

// Opens a link in the system's handler for it (the browser, the mail client).
class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  // False when no handler took the link.
  virtual bool launch(const QUrl& url) = 0;
};

// The desktop's own handlers.
class DesktopUrlLauncher final : public UrlLauncher {
 public:
  bool launch(const QUrl& url) override;
};

// "mailto:" and the makers' support address (the build setting MERIDALE_SUPPORT_EMAIL).
QUrl supportMailUrl();

}  // namespace meridale
