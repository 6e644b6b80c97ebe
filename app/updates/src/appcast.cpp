/*
 * Turns an appcast feed into the list of releases offered to one platform. A single forward pass
 * over the XML gathers the title, date, version and enclosures of the current item, and the item's
 * end tag decides which enclosure stands for it. Items without a usable enclosure or version are
 * left out, and the rest keep the feed's order. Picking the newest is left to the caller.
 */
#include "updates/appcast.h"

#include <QXmlStreamReader>

namespace meridale {

namespace {

// `versionGiven` keeps a missing version attribute apart from an empty one: only a missing one
// falls back to the item's own version element.
struct Enclosure {
  AppcastItem item;  // the enclosure's fields
  bool versionGiven = false;
};

}  // namespace

std::vector<AppcastItem> parseAppcast(const QByteArray& xml, const std::string& os) {
  const QString ns = QString::fromLatin1(kAppcastNamespace);
  const QString wantedOs = QString::fromStdString(os);
  QXmlStreamReader reader(xml);
  std::vector<AppcastItem> items;

  // `common` and `enclosures` belong to the item being read and are reset at its start tag, so
  // nothing carries over into the next one.
  bool inItem = false;
  AppcastItem common;
  std::vector<Enclosure> enclosures;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      const bool ours = reader.namespaceUri() == ns;
      const QStringView name = reader.name();
      if (!inItem) {
        if (name == u"item" && !ours) {
          inItem = true;
          common = AppcastItem{};
          enclosures.clear();
        }
        continue;
      }
      // `readElementText` leaves the reader on the element's own end tag, so the end-element
      // branch below does not see it.
      if (!ours && name == u"title") {
        common.title = reader.readElementText(QXmlStreamReader::SkipChildElements).toStdString();
      } else if (!ours && name == u"pubDate") {
        common.pubDate = reader.readElementText(QXmlStreamReader::SkipChildElements).toStdString();
      } else if (ours && name == u"version") {
        common.versionString =
            reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toStdString();
      } else if (!ours && name == u"enclosure") {
        const QXmlStreamAttributes attributes = reader.attributes();
        Enclosure enclosure;
        // Strict parsing makes a malformed address an invalid QUrl, which
        // `AppcastUpdater::isAllowedUrl` later refuses.
        enclosure.item.url =
            QUrl(attributes.value(QStringLiteral("url")).toString().trimmed(), QUrl::StrictMode);
        bool numeric = false;
        const qint64 length = attributes.value(QStringLiteral("length")).toLongLong(&numeric);
        // A missing, non-numeric or negative length stays unset; `fetchVerified` refuses an item
        // without one.
        if (numeric && length >= 0) enclosure.item.length = length;
        enclosure.item.signature =
            attributes.value(ns, QStringLiteral("signature")).toString().trimmed().toStdString();
        enclosure.item.os =
            attributes.value(ns, QStringLiteral("os")).toString().trimmed().toStdString();
        enclosure.versionGiven = attributes.hasAttribute(ns, QStringLiteral("version"));
        enclosure.item.versionString =
            attributes.value(ns, QStringLiteral("version")).toString().trimmed().toStdString();
        enclosures.push_back(std::move(enclosure));
      }
    } else if (reader.isEndElement() && inItem && reader.name() == u"item" &&
               reader.namespaceUri() != ns) {
      inItem = false;
      // The enclosure for this platform, else one for every platform.
      const Enclosure* chosen = nullptr;
      // With os "" first and "linux" second, a search for "linux" takes the first for the moment,
      // then replaces it and stops. Among several enclosures without an os the first stays.
      for (const Enclosure& enclosure : enclosures) {
        if (!enclosure.item.os.empty() && QString::fromStdString(enclosure.item.os) == wantedOs) {
          chosen = &enclosure;
          break;
        }
        if (enclosure.item.os.empty() && chosen == nullptr) chosen = &enclosure;
      }
      if (chosen == nullptr) continue;
      AppcastItem item = chosen->item;
      item.title = common.title;
      item.pubDate = common.pubDate;
      if (!chosen->versionGiven) item.versionString = common.versionString;
      // An enclosure whose version attribute is present but empty ends here as well.
      if (item.versionString.empty()) continue;
      items.push_back(std::move(item));
    }
  }
  // Checked only after the loop, since a parse error also ends it. The items read so far are
  // dropped, so a truncated feed offers nothing.
  if (reader.hasError()) {
    throw AppcastFormatError(
        "The appcast is not well-formed XML: " + reader.errorString().toStdString() + " (line " +
        std::to_string(reader.lineNumber()) + ")");
  }
  return items;
}

}  // namespace meridale
