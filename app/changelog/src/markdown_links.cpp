#include "changelog/markdown_links.h"

#include <QDesktopServices>

namespace meridale {

namespace {

std::function<bool(const QUrl&)>& opener() {
  static std::function<bool(const QUrl&)> open;
  return open;
}

}  // namespace

std::optional<QUrl> openableMarkdownLink(const QString& link) {
  // Blanks and control characters are where browsers and handlers disagree on what a link
  // says: a link carrying any is not a link we open.
  for (const QChar c : link) {
    if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Format ||
        c.category() == QChar::Separator_Space || c.category() == QChar::Separator_Line ||
        c.category() == QChar::Separator_Paragraph) {
      return std::nullopt;
    }
  }
  const QUrl url(link, QUrl::StrictMode);
  if (!url.isValid() || url.isRelative()) return std::nullopt;
  const QString scheme = url.scheme();
  if (scheme == QLatin1String("https")) {
    if (url.host().isEmpty()) return std::nullopt;
    return url;
  }
  if (scheme == QLatin1String("mailto")) {
    if (url.path().isEmpty() || !url.host().isEmpty()) return std::nullopt;
    return url;
  }
  return std::nullopt;
}

bool openMarkdownLink(const QString& link) {
  const std::optional<QUrl> url = openableMarkdownLink(link);
  if (!url) return false;
  if (opener()) return opener()(*url);
  return QDesktopServices::openUrl(*url);
}

void setMarkdownLinkOpener(std::function<bool(const QUrl&)> open) {
  opener() = std::move(open);
}

}  // namespace meridale
