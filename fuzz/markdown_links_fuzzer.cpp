// Links of release notes, as cloud documents carry them: the filter never throws, opens only
// https and mail links (whatever the case of the scheme), never a link with blanks or control
// characters, and what it opens is a web page with its host or a mail address.
#include <changelog/markdown_links.h>

#include <QString>
#include <QUrl>

#include <string>

#include "fuzz_support.h"

using namespace meridale;

namespace {

bool hasSchemePrefix(const QString& link, QLatin1String scheme) {
  return link.startsWith(scheme, Qt::CaseInsensitive);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString link =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  std::optional<QUrl> url;
  try {
    url = openableMarkdownLink(link);
  } catch (...) {
    fuzz::fail("the link filter threw", link.toStdString());
  }
  int opened = 0;
  setMarkdownLinkOpener([&](const QUrl& target) {
    ++opened;
    fuzz::check(
        target.scheme() == QLatin1String("https") || target.scheme() == QLatin1String("mailto"),
        "opened another scheme", target.toString().toStdString());
    return true;
  });
  const bool opens = openMarkdownLink(link);
  setMarkdownLinkOpener({});
  fuzz::check(opens == url.has_value() && opened == (opens ? 1 : 0), "opened what it refused",
              link.toStdString());
  if (!url) return 0;
  fuzz::check(hasSchemePrefix(link, QLatin1String("https:")) ||
                  hasSchemePrefix(link, QLatin1String("mailto:")),
              "accepted a link of another scheme", link.toStdString());
  for (const QChar c : link) {
    fuzz::check(c.unicode() > 0x20 && c.unicode() != 0x7f, "accepted a blank or control character",
                link.toStdString());
  }
  // What is opened is the parsed link itself: a web page with its host, or a mail address.
  const bool web = url->scheme() == QLatin1String("https") && !url->host().isEmpty();
  const bool mail = url->scheme() == QLatin1String("mailto") && !url->path().isEmpty();
  fuzz::check(web || mail, "opens something other than a page or a mail address",
              url->toString().toStdString());
  return 0;
}
