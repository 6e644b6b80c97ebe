#pragma once

#include <QMetaType>
#include <QString>

#include <memory>
#include <optional>
#include <string>

#include <core/model/entity.h>

namespace meridale {

// The route extra of "/entity/:id" and its "edit" child.
struct EntityPageArgs {
  Q_GADGET
  Q_PROPERTY(QString id READ qmlId)
  Q_PROPERTY(bool hasEntity READ hasEntity)
  Q_PROPERTY(bool openLocationSearch MEMBER openLocationSearch)
  Q_PROPERTY(bool isMe MEMBER isMe)

 public:
  std::string id;
  std::shared_ptr<const Entity> entity;  // the entity when the caller already has it
  bool openLocationSearch = false;
  bool isMe = false;

  QString qmlId() const { return QString::fromStdString(id); }
  bool hasEntity() const { return entity != nullptr; }

  friend bool operator==(const EntityPageArgs& a, const EntityPageArgs& b) {
    const bool sameEntity =
        a.entity == b.entity || (a.entity && b.entity && *a.entity == *b.entity);
    return a.id == b.id && sameEntity && a.openLocationSearch == b.openLocationSearch &&
           a.isMe == b.isMe;
  }
};

// The route arguments of the changelog views: the version, none when creating.
struct ChangelogPageArgs {
  Q_GADGET
  Q_PROPERTY(QString version READ qmlVersion)
  Q_PROPERTY(bool hasVersion READ hasVersion)

 public:
  std::optional<std::string> version;

  QString qmlVersion() const { return version ? QString::fromStdString(*version) : QString(); }
  bool hasVersion() const { return version.has_value(); }

  friend bool operator==(const ChangelogPageArgs&, const ChangelogPageArgs&) = default;
};

}  // namespace meridale

Q_DECLARE_METATYPE(meridale::EntityPageArgs)
Q_DECLARE_METATYPE(meridale::ChangelogPageArgs)
