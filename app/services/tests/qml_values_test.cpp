/*
 * Checks the conversions between script or view values and Json, and the reading of an entity from
 * such a value. The measure in both directions is JSON text: a value must come out as if it had
 * been written as text and parsed again, including whether a number is an integer. Reading an
 * entity builds on this, and also accepts a shared entity held in the variant.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJSEngine>
#include <QJSValue>
#include <QJsonDocument>
#include <QVariantList>
#include <QVariantMap>

#include <services/qml_values.h>
#include <tazel_logger_testing/log_recorder.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "store_fixture.h"

namespace meridale {
namespace {

using testing::LogRecorder;
using testing::makeEntity;

TEST(QmlValuesTest, ValuesReadAsTheirJsonTextWould) {
  QJSEngine engine;
  // The parentheses make the script engine read the braces as an object literal, not as a block.
  const QJSValue object = engine.evaluate(
      "({name: 'Ann', count: 3, ratio: 2.5, tags: ['a'], "
      "gone: null})");
  const auto fromScript = jsonFromQml(QVariant::fromValue(object));
  ASSERT_TRUE(fromScript.has_value());
  EXPECT_EQ(*fromScript, Json::parse(R"({"count":3,"gone":null,"name":"Ann","ratio":2.5,
                                          "tags":["a"]})"));
  // Json compares 3 and 3.0 as equal, so the comparison above would not notice an integer that
  // became a double.
  EXPECT_TRUE((*fromScript)["count"].is_number_integer());

  // A date has no JSON form of its own: it reads as the text the toolkit writes for it.
  const QDateTime when = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
  const auto withDate = jsonFromQml(QVariantMap{{"when", when}, {"n", 1}});
  ASSERT_TRUE(withDate.has_value());
  EXPECT_EQ((*withDate)["when"], "1970-01-01T00:00:00.000Z");
  EXPECT_EQ((*withDate)["n"], 1);

  // At the top level these three mean "no value", while the null inside the object above is kept
  // as a null member.
  EXPECT_FALSE(jsonFromQml(QVariant()).has_value());
  EXPECT_FALSE(jsonFromQml(QVariant::fromValue(nullptr)).has_value());
  EXPECT_FALSE(jsonFromQml(QVariant::fromValue(engine.evaluate("undefined"))).has_value());
}

// What a view is given must be exactly what reading the JSON text would give it, kinds too.
TEST(QmlValuesTest, JsonReachesAViewAsTheReadingOfItsTextWould) {
  // The numbers sit where kinds are easily lost: 9007199254740993 is 2^53 + 1, which a double
  // cannot hold, the unsigned maximum does not fit a signed 64-bit integer, and infinity is
  // written as null.
  const Json cases[] = {
      Json::parse(R"({"b":2.5,"a":3,"c":null,"d":[1,"x",true,false],"e":{"f":[]}})"),
      Json(2.0),
      Json(-0.0),
      Json(1e20),
      Json(9007199254740993LL),
      Json(std::numeric_limits<std::int64_t>::min()),
      Json(std::numeric_limits<std::uint64_t>::max()),
      Json(std::numeric_limits<double>::infinity()),
      Json(u8"é ✓"),
      Json::array(),
      Json::object(),
  };
  for (const Json& json : cases) {
    // The brackets are needed because the parser takes only an array or an object as a document;
    // first() unwraps the value again.
    const QVariant expected =
        QJsonDocument::fromJson(QByteArray::fromStdString("[" + json.dump() + "]"))
            .toVariant()
            .toList()
            .first();
    const QVariant given = qmlFromJson(json);
    // QVariant converts between number types when it compares, so 2 equals 2.0 and the types need
    // their own check.
    EXPECT_EQ(given.metaType(), expected.metaType()) << json.dump();
    EXPECT_EQ(given, expected) << json.dump();
  }
  const Entity ann = makeEntity("e1", "Ann", {"u1"});
  EXPECT_EQ(Entity::fromJson(*jsonFromQml(qmlFromJson(ann.toJson()))), ann);
}

TEST(QmlValuesTest, AnEntityIsReadFromItsMapOrSharedAndABadOneIsLoggedAsNone) {
  auto log = LogRecorder::install();
  const Entity ann = makeEntity("e1", "Ann", {"u1"});
  const auto shared =
      entityFromQml(QVariant::fromValue(std::make_shared<const Entity>(ann)), "Test");
  ASSERT_TRUE(shared.has_value());
  EXPECT_EQ(*shared, ann);

  QJSEngine engine;
  const QJSValue script = engine.evaluate(QString::fromStdString("(" + ann.toJson().dump() + ")"));
  const auto fromScript = entityFromQml(QVariant::fromValue(script), "Test");
  ASSERT_TRUE(fromScript.has_value());
  EXPECT_EQ(*fromScript, ann);

  // An absent entity is an ordinary case and leaves no log entry; a map with a number as its name
  // is a fault and does.
  EXPECT_FALSE(entityFromQml(QVariant(), "Test").has_value());
  EXPECT_TRUE(log->entries.empty());
  EXPECT_FALSE(entityFromQml(QVariantMap{{"id", "e2"}, {"name", 42}}, "Test").has_value());
  EXPECT_NE(log->all().find("Test: an entity from a view cannot be read"), std::string::npos);
  TazelLogger::resetForTesting();
}

}  // namespace
}  // namespace meridale
