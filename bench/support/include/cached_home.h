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

// The `i`th of the entities of user `uid`, named `name` and spread over five zones.
inline Entity cachedEntity(int i, const std::string& name, const std::string& uid = "u1") {
  Privacy privacy;
  privacy.owner = uid;
  privacy.users.insert(uid);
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

// The own card of user `uid`: the entity under the user's id, as the set-up writes it.
inline Entity ownCard(const std::string& uid) {
  Privacy privacy;
  privacy.owner = uid;
  privacy.users.insert(uid);
  privacy.roles.set(uid, Role::admin);
  Entity::Fields fields;
  fields.id = uid;
  fields.name = "Me";
  fields.colorKey = "blue";
  fields.iconKey = "person";
  fields.userLocation = std::make_shared<const TimezoneModel>("Europe/Lisbon");
  return Entity(std::move(privacy), std::move(fields));
}

// The `count` entities of user `uid`.
inline std::vector<Entity> cachedEntities(int count, const std::string& uid = "u1") {
  std::vector<Entity> entities;
  for (int i = 0; i < count; ++i) entities.push_back(cachedEntity(i, "Person", uid));
  return entities;
}

// The account of user `uid` who keeps `entities`.
inline Account cachedAccount(const std::vector<Entity>& entities, const std::string& uid = "u1",
                             const std::string& email = "u1@example.invalid") {
  Account::Fields fields;
  fields.id = uid;
  fields.name = "Me";
  fields.email = email;
  fields.isEarlyAccessUser = true;
  for (const auto& e : entities) fields.entityIds.push_back(e.id());
  return Account(std::move(fields));
}

// The stores of the current HOME as a program finds them past its first run: user `uid` with a
// cache of `count` entities.
inline void seedCachedHome(int count, const std::string& uid = "u1",
                           const std::string& email = "u1@example.invalid") {
  const std::vector<Entity> entities = cachedEntities(count, uid);

  TazelStorage::init(std::make_shared<SharedPreferencesBackend>(PreferencesStore::openDefault()));
  auto& storage = TazelStorage::instance();
  storage.setString("last_uid", uid);
  storage.setJson("account", cachedAccount(entities, uid, email).toJson());
  storage.setJson("user", ownCard(uid).toJson());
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
