/*
 * Builds what accompanies a share: a statistic with kind, subject and method, and a file name for
 * the picture, plus the two clipboard writes. The group versions first flatten the tags with
 * joined, so a group is named by its tags and not by its members.
 */
#include "share/share_actions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <core/model/entity.h>

namespace meridale {

namespace {

std::string methodName(ShareMethod method) {
  return method == ShareMethod::copy ? "copy" : "share";
}

// The separator goes between parts, not after the last; no parts give an empty string.
std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

QString imageFileName(const std::string& subject, const QDateTime& localNow) {
  QString stamp = localNow.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  // Colons are not allowed in Windows file names. The tags work and family give a name such as
  // meridale_work_family_2025-01-15T06-30-00.000.png.
  stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
  return QStringLiteral("meridale_") + QString::fromStdString(subject) + QLatin1Char('_') + stamp +
         QStringLiteral(".png");
}

}  // namespace

ShareStatistic entityTextStatistic(const Entity& entity, ShareMethod method) {
  return {"entity_text", entity.id(), methodName(method)};
}

ShareStatistic entityImageStatistic(const Entity& entity, ShareMethod method) {
  return {"entity_card_image", entity.id(), methodName(method)};
}

ShareStatistic groupTextStatistic(const std::vector<std::string>& tags, ShareMethod method) {
  return {"bulk_tag_entity_text", joined(tags, ","), methodName(method)};
}

ShareStatistic groupImageStatistic(const std::vector<std::string>& tags, ShareMethod method) {
  return {"bulk_tag_card_image", joined(tags, ","), methodName(method)};
}

QString entityImageFileName(const Entity& entity, const QDateTime& localNow) {
  return imageFileName(entity.id(), localNow);
}

QString groupImageFileName(const std::vector<std::string>& tags, const QDateTime& localNow) {
  return imageFileName(joined(tags, "_"), localNow);
}

void copyTextToClipboard(const QString& text) {
  QGuiApplication::clipboard()->setText(text);
}

void copyPngToClipboard(const QByteArray& png) {
  auto* data = new QMimeData;
  data->setData(QStringLiteral("image/png"), png);
  // The clipboard takes ownership of data, so it must not be deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace meridale
