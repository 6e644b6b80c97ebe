#pragma once

#include <qcoro/qcoroqmltask.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QPropertyNotifier>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <string>

#include <core/model/account.h>
#include <core/model/entity.h>
#include <operations/async_operation_mixin.h>
#include <services/cloud_documents.h>
#include <utils/wall_clock/wall_clock.h>
#include <views/time_controls.h>

#include "details/details_page_effects.h"

namespace meridale {

class AppManager;
class Box;

// The details page of one person or place: loads the entity by id when the route brought none,
// follows the stored entity and the account while shown, and gives the views every fact they
// show, recomputed on each minute and on each arriving value. A delete waits for the cloud's
// answer: a refusal keeps the page (the store puts the entity back) and says so.
class DetailsPageState : public QObject, public AsyncOperationMixin<Entity> {
  Q_OBJECT
  // The route's EntityPageArgs.
  Q_PROPERTY(QVariant args READ args WRITE setArgs NOTIFY argsChanged)
  Q_PROPERTY(bool isMe READ isMe NOTIFY argsChanged)
  // The page's own time controls, for the sky.
  Q_PROPERTY(meridale::TimeControlsStore* timeControls READ timeControls WRITE setTimeControls
                 NOTIFY changed)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(bool hasEntity READ hasEntity NOTIFY changed)
  Q_PROPERTY(QString entityId READ entityId NOTIFY changed)
  Q_PROPERTY(QVariant entity READ entityJson NOTIFY changed)
  // The user's own entity, for the bottom card.
  Q_PROPERTY(QVariant me READ meJson NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY argsChanged)
  // The display name, else the location's name.
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY changed)
  Q_PROPERTY(QColor avatarColor READ avatarColor NOTIFY changed)
  Q_PROPERTY(QString avatarGlyph READ avatarGlyph NOTIFY changed)
  Q_PROPERTY(QColor avatarIconColor READ avatarIconColor NOTIFY changed)
  Q_PROPERTY(bool showLocationRow READ showLocationRow NOTIFY changed)
  Q_PROPERTY(QString locationLabel READ locationLabel NOTIFY changed)
  Q_PROPERTY(QString locationName READ locationName NOTIFY changed)
  Q_PROPERTY(bool hasSolarEvents READ hasSolarEvents NOTIFY changed)
  // "48.8566, 2.3522" while the place has solar events, else empty.
  Q_PROPERTY(QString coordinatesText READ coordinatesText NOTIFY changed)
  Q_PROPERTY(QVariant latitude READ latitude NOTIFY changed)
  Q_PROPERTY(QVariant longitude READ longitude NOTIFY changed)
  Q_PROPERTY(QString zoneName READ zoneName NOTIFY changed)
  Q_PROPERTY(QString zoneText READ zoneText NOTIFY changed)
  Q_PROPERTY(QString sunriseText READ sunriseText NOTIFY changed)
  Q_PROPERTY(QString noonText READ noonText NOTIFY changed)
  Q_PROPERTY(QString sunsetText READ sunsetText NOTIFY changed)
  Q_PROPERTY(QString timeDifferenceText READ timeDifferenceText NOTIFY changed)
  // -1, 0 or 1: red, the inherited colour or green.
  Q_PROPERTY(int timeDifferenceSign READ timeDifferenceSign NOTIFY changed)
  Q_PROPERTY(QStringList tags READ tags NOTIFY changed)
  Q_PROPERTY(QString tagCountText READ tagCountText NOTIFY changed)
  // The sky: the shown hour (NaN while live), the place's solar hours, and the colour at the
  // sky's bottom edge, where the fading band starts.
  Q_PROPERTY(double skyHour READ skyHour NOTIFY changed)
  Q_PROPERTY(double sunriseHour READ sunriseHour NOTIFY changed)
  Q_PROPERTY(double noonHour READ noonHour NOTIFY changed)
  Q_PROPERTY(double sunsetHour READ sunsetHour NOTIFY changed)
  Q_PROPERTY(QColor skyBottomColor READ skyBottomColor NOTIFY changed)
  Q_PROPERTY(bool deleting READ deleting NOTIFY changed)
  // The route extra of the edit action.
  Q_PROPERTY(QVariant editArgs READ editArgs NOTIFY changed)

 public:
  explicit DetailsPageState(QObject* parent = nullptr);
  ~DetailsPageState() override;

  // The store the page works with; by default the one the views' AppManager follows.
  void setStore(std::shared_ptr<AppManager> store) { store_ = std::move(store); }
  std::shared_ptr<AppManager> store() const;
  void setEffects(std::shared_ptr<DetailsPageEffects> effects) { effects_ = std::move(effects); }
  DetailsPageEffects& effects() const;
  // The box "settings"; by default the application's.
  void setSettings(Box* settings) { settings_ = settings; }
  Box& settings() const;
  // The minute clock the page follows; by default the process's.
  void setMinuteClock(WallClock* clock);

  QVariant args() const { return args_; }
  void setArgs(const QVariant& args);
  void setTarget(std::string id, std::shared_ptr<const Entity> entity, bool isMe = false);
  bool isMe() const { return isMe_; }
  TimeControlsStore* timeControls() const { return timeControls_; }
  void setTimeControls(TimeControlsStore* store);

  QVariantMap texts() const;
  bool loading() const { return operation().isLoading(); }
  QString error() const;
  bool hasEntity() const { return entity_.has_value(); }
  const std::optional<Entity>& entity() const { return entity_; }
  const std::optional<Account>& account() const { return account_; }
  QString entityId() const;
  QVariant entityJson() const;
  QVariant meJson() const;
  QString title() const;
  QString name() const;
  QString photoUrl() const;
  QColor avatarColor() const;
  QString avatarGlyph() const;
  QColor avatarIconColor() const;
  bool showLocationRow() const;
  QString locationLabel() const;
  QString locationName() const;
  bool hasSolarEvents() const;
  QString coordinatesText() const;
  QVariant latitude() const;
  QVariant longitude() const;
  QString zoneName() const;
  QString zoneText() const;
  QString sunriseText() const;
  QString noonText() const;
  QString sunsetText() const;
  QString timeDifferenceText() const;
  int timeDifferenceSign() const;
  QStringList tags() const;
  QString tagCountText() const;
  double skyHour() const;
  double sunriseHour() const;
  double noonHour() const;
  double sunsetHour() const;
  QColor skyBottomColor() const;
  bool deleting() const { return deleting_; }
  QVariant editArgs() const;

  // The statistics, then the load (when needed) and the subscriptions.
  Q_INVOKABLE QCoro::QmlTask start();
  QCoro::Task<void> startTask();
  // The error view's retry.
  Q_INVOKABLE QCoro::QmlTask retry();
  // Deletes the entity once the user confirmed. Answers true when it is gone (acknowledged, or
  // queued while offline): the page then goes home. False when the cloud refused it: the page
  // stays and `deleteFailed` carries the message.
  Q_INVOKABLE QCoro::QmlTask deleteEntity();
  QCoro::Task<bool> deleteTask();
  Q_INVOKABLE void sliderSlid(bool mine) { effects().sliderSlid(mine); }
  Q_INVOKABLE void customTimePicked(bool mine) { effects().customTimePicked(mine); }
  // Whether subscriptions are running (for tests).
  bool subscribed() const { return subscribed_; }

  // The load of an entity the route did not bring, started by `start` and `retry`.
  QCoro::Task<Entity> fetch() override;
  bool loadOnInit() const override { return false; }

 signals:
  void argsChanged();
  void changed();
  void deleteFailed(const QString& message);

 private:
  void ready();
  void loadTexts();
  std::shared_ptr<const TimeZoneLocation> myLocation() const;
  std::optional<ZonedDateTime> shown() const;
  QString sunEventText(const std::optional<std::chrono::seconds>& event) const;
  QString text(const char* key) const { return texts().value(QLatin1String(key)).toString(); }

  QVariant args_;
  std::string id_;
  bool isMe_ = false;
  QVariantMap texts_;
  QPropertyNotifier watch_;
  bool deleting_ = false;
  std::optional<Entity> entity_;
  std::optional<Account> account_;
  bool accountTaken_ = false;
  std::shared_ptr<AppManager> store_;
  std::shared_ptr<DetailsPageEffects> effects_;
  Box* settings_ = nullptr;
  QPointer<TimeControlsStore> timeControls_;
  QMetaObject::Connection timeControlsConnection_;
  WallClock* minuteClock_ = nullptr;
  WallClock::ListenerId minuteListener_ = 0;
  cloud::CloudSubscription entitySubscription_;
  cloud::CloudSubscription accountSubscription_;
  bool subscribed_ = false;
  bool started_ = false;
};

}  // namespace meridale
