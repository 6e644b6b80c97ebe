#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>

#include <core/model/account.h>
#include <core/model/entity.h>
#include <utils/wall_clock/wall_clock.h>
#include <views/time_controls.h>

#include "share/passport_utils.h"

namespace meridale {

// What a tag-group card shows: the members (the entities carrying any of the tags), each one's
// sun on the day, and the group's average and median time in the viewer's zone. Computed again
// when an input or the store changes and, while `live`, on every minute of the wall clock.
class TagGroupState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(QStringList tags READ tags WRITE setTags NOTIFY inputsChanged)
  // Entities as their stored JSON maps, in display order.
  Q_PROPERTY(QVariantList entities READ entities WRITE setEntities NOTIFY inputsChanged)
  // Entity id -> list of tags (the account's tags).
  Q_PROPERTY(QVariantMap tagsByEntity READ tagsByEntity WRITE setTagsByEntity NOTIFY inputsChanged)
  // True: every entity of `entities` is a member, whatever its tags (the group passport).
  Q_PROPERTY(bool allMembers READ allMembers WRITE setAllMembers NOTIFY inputsChanged)
  Q_PROPERTY(QVariant viewer READ viewer WRITE setViewer NOTIFY inputsChanged)
  // None: now.
  Q_PROPERTY(meridale::TimeControlsStore* store READ store WRITE setStore NOTIFY inputsChanged)
  Q_PROPERTY(bool live READ live WRITE setLive NOTIFY inputsChanged)

  Q_PROPERTY(bool valid READ valid NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(int tagCount READ tagCount NOTIFY changed)
  Q_PROPERTY(QString tagCountText READ tagCountText NOTIFY changed)
  Q_PROPERTY(int memberCount READ memberCount NOTIFY changed)
  Q_PROPERTY(QString memberCountText READ memberCountText NOTIFY changed)
  // The members without the viewer, as JSON maps in display order.
  Q_PROPERTY(QVariantList members READ members NOTIFY changed)
  // The viewer included, by time of day: [{id, label, photoUrl, glyph, iconColor, discTop,
  // discBottom, entity}].
  Q_PROPERTY(QVariantList suns READ suns NOTIFY changed)
  // Day fractions of every member, the viewer last.
  Q_PROPERTY(QVariantList fixedTimes READ fixedTimes NOTIFY changed)
  Q_PROPERTY(double averageFraction READ averageFraction NOTIFY changed)
  Q_PROPERTY(double medianFraction READ medianFraction NOTIFY changed)
  // The sky's hour: the average time's.
  Q_PROPERTY(double averageHour READ averageHour NOTIFY changed)
  Q_PROPERTY(QString zone READ zone NOTIFY changed)
  Q_PROPERTY(QDateTime averageInstant READ averageInstant NOTIFY changed)
  Q_PROPERTY(QDateTime medianInstant READ medianInstant NOTIFY changed)
  Q_PROPERTY(QString averageText READ averageText NOTIFY changed)
  Q_PROPERTY(QString medianText READ medianText NOTIFY changed)
  // The catalogue texts the group views show.
  Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

 public:
  explicit TagGroupState(QObject* parent = nullptr);
  ~TagGroupState() override;

  void classBegin() override {}
  void componentComplete() override;
  void setWallClocks(WallClocks& clocks);
  void setClock(const Clock* clock);

  QStringList tags() const { return tags_; }
  void setTags(const QStringList& tags);
  QVariantList entities() const { return entitiesJson_; }
  void setEntities(const QVariantList& entities);
  QVariantMap tagsByEntity() const { return tagsJson_; }
  void setTagsByEntity(const QVariantMap& tags);
  bool allMembers() const { return allMembers_; }
  void setAllMembers(bool value);
  QVariant viewer() const { return viewerJson_; }
  void setViewer(const QVariant& viewer);
  TimeControlsStore* store() const { return store_; }
  void setStore(TimeControlsStore* store);
  bool live() const { return live_; }
  void setLive(bool live);

  bool valid() const { return info_.has_value(); }
  QString title() const;
  int tagCount() const { return static_cast<int>(tags_.size()); }
  QString tagCountText() const;
  int memberCount() const { return static_cast<int>(members_.size()); }
  QString memberCountText() const;
  QVariantList members() const;
  QVariantList suns() const;
  QVariantList fixedTimes() const;
  double averageFraction() const;
  double medianFraction() const;
  double averageHour() const { return averageFraction() * 24.0; }
  QString zone() const;
  QDateTime averageInstant() const;
  QDateTime medianInstant() const;
  QString averageText() const;
  QString medianText() const;
  QVariantMap texts() const;

  // The members and the group info as computed last (for C++ callers and tests).
  const std::vector<Entity>& memberEntities() const { return members_; }
  const std::optional<GroupInfo>& info() const { return info_; }

 signals:
  void inputsChanged();
  void changed();

 private:
  void recompute();
  void followMinutes();

  QStringList tags_;
  QVariantList entitiesJson_;
  QVariantMap tagsJson_;
  QVariant viewerJson_;
  std::vector<Entity> entities_;
  EntityTags tagsByEntity_;
  std::optional<Entity> viewer_;
  bool allMembers_ = false;
  QPointer<TimeControlsStore> store_;
  QMetaObject::Connection storeConnection_;
  bool live_ = true;
  bool complete_ = false;
  const Clock* clock_ = &Clock::system();
  WallClocks* clocks_ = nullptr;
  WallClock* minute_ = nullptr;
  WallClock::ListenerId minuteListener_ = 0;

  std::vector<Entity> members_;
  std::optional<GroupInfo> info_;
};

}  // namespace meridale
