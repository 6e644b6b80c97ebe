#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace meridale {

class Entity;

// The usage statistic of one completed copy or share.
struct ShareStatistic {
  std::string contentType;
  std::string itemId;
  std::string method;  // "copy" or "share"
  bool operator==(const ShareStatistic&) const = default;
};

enum class ShareMethod { copy, share };

ShareStatistic entityTextStatistic(const Entity& entity, ShareMethod method);
ShareStatistic entityImageStatistic(const Entity& entity, ShareMethod method);
// The tags joined with "," in the order given.
ShareStatistic groupTextStatistic(const std::vector<std::string>& tags, ShareMethod method);
ShareStatistic groupImageStatistic(const std::vector<std::string>& tags, ShareMethod method);

// "meridale_<id>_<local date-time>.png". The date-time is ISO-8601 with "-" in place of ":", so
// that the name is valid on every file system.
QString entityImageFileName(const Entity& entity, const QDateTime& localNow);
// The same with the tags joined with "_" in place of the id.
QString groupImageFileName(const std::vector<std::string>& tags, const QDateTime& localNow);

// One clipboard item: the text as plain Unicode text, or the picture as "image/png".
void copyTextToClipboard(const QString& text);
void copyPngToClipboard(const QByteArray& png);

}  // namespace meridale
