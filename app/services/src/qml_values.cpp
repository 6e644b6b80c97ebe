/*
 * Converts values between QML's QVariant and Json, and reads entities that views hand back. Going
 * to Json, a value is first unwrapped from QJSValue, then matched against the shared model types,
 * then converted directly, and only what remains takes the slower route through JSON text. Both
 * directions turn whole floating-point numbers into integers within a range, because JavaScript
 * does not tell 3 from 3.0.
 */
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
#include <limits>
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
        // One unsupported value anywhere inside abandons the whole conversion, so the result never
        // mixes directly converted parts with parts that went through text.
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
      // JSON has no form for infinity or NaN, so these are left to the text route.
      if (!std::isfinite(number)) return std::nullopt;
      // 3.0 becomes the integer 3 and 2.5 stays a double. The limit lies just under 2^53 (about
      // 9.007e15), up to which a double holds each whole number exactly.
      if (number == std::trunc(number) && std::abs(number) < 9.0e15) {
        return Json(static_cast<std::int64_t>(number));
      }
      return Json(number);
    }
    case QMetaType::Nullptr:
      return Json(nullptr);
    default:
      // An invalid QVariant inside a list or map becomes null and keeps its place; a valid one of
      // another type is left to the text route.
      return value.isValid() ? std::nullopt : std::optional<Json>(Json(nullptr));
  }
}

}  // namespace

QVariant qmlFromJson(const Json& json) {
  switch (json.type()) {
    case Json::value_t::object: {
      QVariantMap map;
      for (auto it = json.begin(); it != json.end(); ++it)
        map.insert(QString::fromStdString(it.key()), qmlFromJson(it.value()));
      return map;
    }
    case Json::value_t::array: {
      QVariantList list;
      list.reserve(static_cast<qsizetype>(json.size()));
      for (const Json& item : json) list.push_back(qmlFromJson(item));
      return list;
    }
    case Json::value_t::string:
      return QString::fromStdString(json.get_ref<const std::string&>());
    case Json::value_t::boolean:
      return json.get<bool>();
    case Json::value_t::number_integer:
      return static_cast<qlonglong>(json.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      const std::uint64_t number = json.get<std::uint64_t>();
      // A larger value would turn negative in a signed 64-bit integer, so it becomes a double and
      // may lose its last digits.
      if (number <= static_cast<std::uint64_t>(std::numeric_limits<qlonglong>::max()))
        return static_cast<qlonglong>(number);
      return static_cast<double>(number);
    }
    case Json::value_t::number_float: {
      const double number = json.get<double>();
      // JSON text writes a number it cannot hold as null.
      if (!std::isfinite(number)) return QVariant::fromValue(nullptr);
      // The bounds are -2^63, which fits a qlonglong, and 2^63, which does not; hence the
      // inclusive and the exclusive comparison. Casting a double outside them would be undefined
      // behaviour.
      if (number == std::trunc(number) && number >= -9223372036854775808.0 &&
          number < 9223372036854775808.0)
        return static_cast<qlonglong>(number);
      return number;
    }
    case Json::value_t::binary:  // written as an object of its bytes
      return QJsonDocument::fromJson(QByteArray::fromStdString(json.dump())).toVariant();
    case Json::value_t::null:
    case Json::value_t::discarded:
      break;
  }
  return QVariant::fromValue(nullptr);
}

QVariant unwrapQml(const QVariant& given) {
  return given.metaType() == QMetaType::fromType<QJSValue>() ? given.value<QJSValue>().toVariant()
                                                             : given;
}

std::optional<Json> jsonFromQml(const QVariant& given) {
  const QVariant value = unwrapQml(given);
  // At the top level, no value means no Json at all, whereas a null nested in a list or map is
  // kept as Json null.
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
  // Throws when the text is not valid JSON; entityFromQml catches that, but direct callers of this
  // function must expect it.
  return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

std::optional<Entity> entityFromQml(const QVariant& given, std::string_view reader) {
  // An entity passed on unchanged is copied directly, with no trip through JSON. One wrapped in a
  // QJSValue misses this check and is rebuilt from its JSON below.
  if (given.metaType() == QMetaType::fromType<std::shared_ptr<const Entity>>()) {
    const auto entity = given.value<std::shared_ptr<const Entity>>();
    return entity ? std::optional<Entity>(*entity) : std::nullopt;
  }
  try {
    if (std::optional<Json> json = jsonFromQml(given)) return Entity::fromJson(*json);
  } catch (const std::exception& error) {
    // Bad input from a view is logged under the reader's name and then treated like no entity.
    TazelLogger::warning(std::string(reader) + ": an entity from a view cannot be read",
                         {.data = Json{{"error", error.what()}}});
  }
  return std::nullopt;
}

}  // namespace meridale
