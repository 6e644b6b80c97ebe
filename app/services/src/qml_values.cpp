#include "services/qml_values.h"

#include <QJSValue>
#include <QJsonDocument>
#include <QVariantList>
#include <QVariantMap>

#include <core/model/account.h>
#include <tazel_logger/tazel_logger.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace meridale {

namespace {

// Nothing for a kind JSON text would have to write in its own way.
std::optional<Json> direct(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QVariantMap: {
      Json object = Json::object();
      const QVariantMap map = value.toMap();
      for (auto it = map.cbegin(); it != map.cend(); ++it) {
        std::optional<Json> field = direct(it.value());
        if (!field) return std::nullopt;
        object[it.key().toStdString()] = std::move(*field);
      }
      return object;
    }
    case QMetaType::QVariantList: {
      Json array = Json::array();
      for (const QVariant& item : value.toList()) {
        std::optional<Json> element = direct(item);
        if (!element) return std::nullopt;
        array.push_back(std::move(*element));
      }
      return array;
    }
    case QMetaType::QString:
      return Json(value.toString().toStdString());
    case QMetaType::Bool:
      return Json(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
      return Json(value.toLongLong());
    case QMetaType::Double: {
      const double number = value.toDouble();
      if (!std::isfinite(number)) return std::nullopt;
      if (number == std::trunc(number) && std::abs(number) < 9.0e15) {
        return Json(static_cast<std::int64_t>(number));
      }
      return Json(number);
    }
    case QMetaType::Nullptr:
      return Json(nullptr);
    default:
      return value.isValid() ? std::nullopt : std::optional<Json>(Json(nullptr));
  }
}

}  // namespace

std::optional<Json> jsonFromQml(const QVariant& given) {
  const QVariant value = given.metaType() == QMetaType::fromType<QJSValue>()
                             ? given.value<QJSValue>().toVariant()
                             : given;
  if (!value.isValid() || value.isNull()) return std::nullopt;
  if (value.metaType() == QMetaType::fromType<std::shared_ptr<const Entity>>()) {
    const auto entity = value.value<std::shared_ptr<const Entity>>();
    return entity ? std::optional<Json>(entity->toJson()) : std::nullopt;
  }
  if (value.metaType() == QMetaType::fromType<std::shared_ptr<const Account>>()) {
    const auto account = value.value<std::shared_ptr<const Account>>();
    return account ? std::optional<Json>(account->toJson()) : std::nullopt;
  }
  if (std::optional<Json> json = direct(value)) return json;
  const QByteArray bytes = QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact);
  return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

std::optional<Entity> entityFromQml(const QVariant& given, std::string_view reader) {
  if (given.metaType() == QMetaType::fromType<std::shared_ptr<const Entity>>()) {
    const auto entity = given.value<std::shared_ptr<const Entity>>();
    return entity ? std::optional<Entity>(*entity) : std::nullopt;
  }
  try {
    if (std::optional<Json> json = jsonFromQml(given)) return Entity::fromJson(*json);
  } catch (const std::exception& error) {
    TazelLogger::warning(std::string(reader) + ": an entity from a view cannot be read",
                         {.data = Json{{"error", error.what()}}});
  }
  return std::nullopt;
}

}  // namespace meridale
