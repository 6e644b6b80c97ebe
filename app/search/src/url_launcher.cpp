/*
 * Opens links through the desktop's default handler and builds the support mailto URL from an
 * address set at build time.
 */
#include "search/url_launcher.h"

#include <QDesktopServices>

#include "search_build_settings.h"

namespace meridale {

bool DesktopUrlLauncher::launch(const QUrl& url) {
  return QDesktopServices::openUrl(url);
}

QUrl supportMailUrl() {
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(QStringLiteral(MERIDALE_SUPPORT_EMAIL));
  return url;
}

}  // namespace meridale
