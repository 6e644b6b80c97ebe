#pragma once

#include <QDir>
#include <QStandardPaths>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include <box_store/box_store.h>
#include <core/location/timezone_model.h>
#include <core/model/account.h>
#include <core/model/entity.h>
#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/tazel_storage.h>

namespace meridale::bench {

// The `i`th of a user's cached entities, named `name` and spread over five zones.
inline Entity cachedEntity(int i, const std::string& name) {
  Privacy privacy;
  privacy.owner = "u1";
  privacy.users.insert("u1");
  Entity::Fields fields;
  fields.id = "e" + std::to_string(100000 + i);
  fields.name = name + " " + std::to_string(i);
  fields.colorKey = "blue";
  fields.iconKey = "person";
  static const char* const zones[] = {"Europe/Lisbon", "Asia/Tokyo", "America/New_York",
                                      "Australia/Sydney", "Africa/Nairobi"};
  fields.userLocation = std::make_shared<const TimezoneModel>(zones[i % 5]);
  return Entity(std::move(privacy), std::move(fields));
}

// The stores of the current HOME as a program finds them past its first run: user "u1" with a
// cache of `count` entities.
inline void seedCachedHome(int count) {
  std::vector<Entity> entities;
  for (int i = 0; i < count; ++i) entities.push_back(cachedEntity(i, "Person"));
  Account::Fields fields;
  fields.id = "u1";
  fields.email = "u1@example.invalid";
  for (const auto& e : entities) fields.entityIds.push_back(e.id());

  TazelStorage::init(std::make_shared<SharedPreferencesBackend>(PreferencesStore::openDefault()));
  auto& storage = TazelStorage::instance();
  storage.setString("last_uid", "u1");
  storage.setJson("account", Account(std::move(fields)).toJson());
  storage.setJson("user", cachedEntity(0, "Me").toJson());
  storage
      .jsonContainer<Entity>(
          "entities", [](JsonView j) { return Entity::fromJson(j); },
          [](const Entity& e) { return e.id(); }, [](const Entity& e) { return e.toJson(); })
      ->addAll(entities);
  TazelStorage::close();

  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir(data).mkpath(QStringLiteral("."));
  auto boxes = BoxStore::open(data + QStringLiteral("/boxes.sqlite"));
  boxes->openBox("general").put("is_first_run", false);
}

}  // namespace meridale::bench
