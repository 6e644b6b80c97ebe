#pragma once

#include <QVariant>

#include <core/model/entity.h>
#include <records/json.h>

#include <optional>
#include <string_view>

namespace meridale {

// A value a view hands in as plain data: a JS value (an object or array made in QML) unwrapped.
QVariant unwrapQml(const QVariant& given);

// A value a view hands in, as the JSON its text would read as, without writing the text: a JS
// value is unwrapped, a shared entity or account written out, objects, arrays, strings,
// booleans and null taken as they are, a whole number as an integer and any other number as a
// double. Nothing for undefined or null. A kind JSON has no form of its own for (a date, a
// link) goes through JSON text as the toolkit writes it; that can throw.
std::optional<Json> jsonFromQml(const QVariant& given);

// JSON as a view takes it, the value the toolkit's reading of its text would give, without
// writing the text: objects as maps, arrays as lists, a number that is whole and fits 64 bits as
// an integer and any other as a double, null (and a number JSON text cannot write) as null.
QVariant qmlFromJson(const Json& json);

// An entity a view hands in: its stored JSON map or a shared entity. Nothing for undefined or
// null, and nothing, with a warning naming `reader`, for one that cannot be read.
std::optional<Entity> entityFromQml(const QVariant& given, std::string_view reader);

}  // namespace meridale
