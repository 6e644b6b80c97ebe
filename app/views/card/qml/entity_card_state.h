#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QVariant>

#include <optional>
#include <vector>

#include <core/model/entity.h>
#include <l10n/localization_scope.h>
#include <utils/wall_clock/wall_clock.h>

#include "card/avatar_look.h"
#include "card/card_header_texts.h"
#include "card/card_metrics.h"
#include "card/entity_card_logic.h"

namespace meridale {

class Box;
class TimeControlsStore;

// What one entity card shows, worked out again whenever the entity, its store, the minute, the
// settings, the theme's density or the language change; and the card's writes to its store.
// The card's QML holds the layout; this holds every number and text in it.
class EntityCardState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  // The entity in its stored JSON form; C++ hosts may set the value itself with setEntity.
  Q_PROPERTY(QVariant entity READ entityJson WRITE setEntityJson NOTIFY entityChanged FINAL)
  // The card item: the nearest store is looked for above it.
  Q_PROPERTY(QQuickItem* card READ card WRITE setCard NOTIFY inputsChanged FINAL)
  // Null: the nearest store above the card.
  Q_PROPERTY(
      meridale::TimeControlsStore* store READ store WRITE setStore NOTIFY inputsChanged FINAL)
  // Null: the entity's name or place.
  Q_PROPERTY(QVariant title READ title WRITE setTitle NOTIFY inputsChanged FINAL)
  // Null: the theme's; a number for both components, or {horizontal, vertical}.
  Q_PROPERTY(
      QVariant visualDensity READ visualDensity WRITE setVisualDensity NOTIFY inputsChanged FINAL)
  Q_PROPERTY(double height READ height WRITE setHeight NOTIFY inputsChanged FINAL)
  Q_PROPERTY(double sliderHeight READ sliderHeight WRITE setSliderHeight NOTIFY inputsChanged FINAL)
  Q_PROPERTY(
      double topWavePadding READ topWavePadding WRITE setTopWavePadding NOTIFY inputsChanged FINAL)
  Q_PROPERTY(double bottomWavePadding READ bottomWavePadding WRITE setBottomWavePadding NOTIFY
                 inputsChanged FINAL)
  Q_PROPERTY(double horizontalPadding READ horizontalPadding WRITE setHorizontalPadding NOTIFY
                 inputsChanged FINAL)
  // The card's margin: null for 16 on every side, a number, or {left, top, right, bottom}; none
  // when not rounded. Its corner radii: a number, or {topLeft, topRight, bottomRight,
  // bottomLeft}; all 0 when not rounded.
  Q_PROPERTY(QVariant margin READ margin WRITE setMargin NOTIFY inputsChanged FINAL)
  Q_PROPERTY(bool rounded READ rounded WRITE setRounded NOTIFY inputsChanged FINAL)
  // Whether the card hides the cards drawn under it (home's own card over the list): those it
  // covers whole wait, as cards out of view do, until they show.
  Q_PROPERTY(bool coversCards READ coversCards WRITE setCoversCards NOTIFY inputsChanged FINAL)
  Q_PROPERTY(
      QVariant borderRadius READ borderRadius WRITE setBorderRadius NOTIFY inputsChanged FINAL)

  // Outputs, in groups that each notify only when one of their values changed: what the card
  // shows at all (its store, zone, and whether it pins the instant), the moment (which a scrub
  // or the minute moves), the difference, the entity's look, and the sizes.
  Q_PROPERTY(bool valid READ valid NOTIFY changed FINAL)
  Q_PROPERTY(meridale::TimeControlsStore* resolvedStore READ resolvedStore NOTIFY changed FINAL)
  Q_PROPERTY(QString entityId READ entityId NOTIFY lookChanged FINAL)
  // The zone the card shows (its clock's), or empty.
  Q_PROPERTY(QString zoneName READ zoneName NOTIFY changed FINAL)
  Q_PROPERTY(bool custom READ custom NOTIFY changed FINAL)
  Q_PROPERTY(bool focal READ focal NOTIFY changed FINAL)
  // Hours since the zone's midnight of the shown time, and it as a day fraction.
  Q_PROPERTY(double shownHour READ shownHour NOTIFY momentChanged FINAL)
  Q_PROPERTY(double shownFraction READ shownFraction NOTIFY momentChanged FINAL)
  // The focal card's pinned day fraction, else null.
  Q_PROPERTY(QVariant selector READ selector NOTIFY momentChanged FINAL)
  // Milliseconds since local midnight (null without coordinates) for the slider, hours for the
  // sky (NaN without).
  Q_PROPERTY(QVariant sunrise READ sunrise NOTIFY lookChanged FINAL)
  Q_PROPERTY(QVariant noon READ noon NOTIFY lookChanged FINAL)
  Q_PROPERTY(QVariant sunset READ sunset NOTIFY lookChanged FINAL)
  Q_PROPERTY(double sunriseHour READ sunriseHour NOTIFY lookChanged FINAL)
  Q_PROPERTY(double noonHour READ noonHour NOTIFY lookChanged FINAL)
  Q_PROPERTY(double sunsetHour READ sunsetHour NOTIFY lookChanged FINAL)
  // The pinned instant (invalid while live): the clock stands on it.
  Q_PROPERTY(QDateTime fixedTime READ fixedTime NOTIFY momentChanged FINAL)
  Q_PROPERTY(QString titleText READ titleText NOTIFY lookChanged FINAL)
  Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY lookChanged FINAL)
  Q_PROPERTY(QString chipText READ chipText NOTIFY chipChanged FINAL)
  Q_PROPERTY(QColor chipColor READ chipColor NOTIFY chipChanged FINAL)
  Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY lookChanged FINAL)
  Q_PROPERTY(QString iconGlyph READ iconGlyph NOTIFY lookChanged FINAL)
  Q_PROPERTY(QColor iconColor READ iconColor NOTIFY lookChanged FINAL)
  Q_PROPERTY(QColor discTop READ discTop NOTIFY lookChanged FINAL)
  Q_PROPERTY(QColor discBottom READ discBottom NOTIFY lookChanged FINAL)
  // Sizes.
  Q_PROPERTY(double densityHorizontal READ densityHorizontal NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double densityVertical READ densityVertical NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double cardHeight READ cardHeight NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double sliderForcedHeight READ sliderForcedHeight NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double sliderBoxHeight READ sliderBoxHeight NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double sliderTop READ sliderTop NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double titleSize READ titleSize NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double subtitleSize READ subtitleSize NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double avatarSize READ avatarSize NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double clockSize READ clockSize NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double suffixSize READ suffixSize NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double chipTextSize READ chipTextSize NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double dateSize READ dateSize NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double nameStart READ nameStart NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double nameTop READ nameTop NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double clockEnd READ clockEnd NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double clockTop READ clockTop NOTIFY layoutChanged FINAL)
  // The margin worked out, and the corner radii (also as the list [topLeft, topRight,
  // bottomRight, bottomLeft]).
  Q_PROPERTY(double outerLeft READ outerLeft NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double outerTop READ outerTop NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double outerRight READ outerRight NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double outerBottom READ outerBottom NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double topLeftRadius READ topLeftRadius NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double topRightRadius READ topRightRadius NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double bottomRightRadius READ bottomRightRadius NOTIFY layoutChanged FINAL)
  Q_PROPERTY(double bottomLeftRadius READ bottomLeftRadius NOTIFY layoutChanged FINAL)
  Q_PROPERTY(QVariantList cornerRadii READ cornerRadii NOTIFY layoutChanged FINAL)

 public:
  explicit EntityCardState(QObject* parent = nullptr);
  ~EntityCardState() override;

  // Preferences come from this box (the process default when none is given).
  void setSettingsBox(Box* settings);
  // The wall clocks "now" comes from (the process's unless given others).
  void setWallClocks(WallClocks& clocks);

  void classBegin() override {}
  void componentComplete() override;

  const std::optional<Entity>& entityValue() const { return entity_; }
  void setEntity(std::optional<Entity> entity);
  QVariant entityJson() const;
  void setEntityJson(const QVariant& json);
  QQuickItem* card() const { return card_; }
  void setCard(QQuickItem* card);
  TimeControlsStore* store() const { return store_; }
  void setStore(TimeControlsStore* store);
  QVariant title() const { return title_; }
  void setTitle(const QVariant& value);
  QVariant visualDensity() const { return visualDensity_; }
  void setVisualDensity(const QVariant& value);
  double height() const { return height_; }
  void setHeight(double value);
  double sliderHeight() const { return sliderHeight_; }
  void setSliderHeight(double value);
  double topWavePadding() const { return topWavePadding_; }
  void setTopWavePadding(double value);
  double bottomWavePadding() const { return bottomWavePadding_; }
  void setBottomWavePadding(double value);
  double horizontalPadding() const { return horizontalPadding_; }
  void setHorizontalPadding(double value);
  QVariant margin() const { return margin_; }
  void setMargin(const QVariant& value);
  bool rounded() const { return rounded_; }
  void setRounded(bool value);
  bool coversCards() const { return coversCards_; }
  void setCoversCards(bool value);
  QVariant borderRadius() const { return borderRadius_; }
  void setBorderRadius(const QVariant& value);

  bool valid() const { return moment_.has_value(); }
  TimeControlsStore* resolvedStore() const { return resolved_; }
  QString entityId() const;
  QString zoneName() const;
  bool custom() const { return moment_ && moment_->custom; }
  bool focal() const { return moment_ && moment_->focal; }
  double shownHour() const;
  double shownFraction() const { return moment_ ? moment_->shownFraction : 0; }
  QVariant selector() const;
  QVariant sunrise() const;
  QVariant noon() const;
  QVariant sunset() const;
  double sunriseHour() const;
  double noonHour() const;
  double sunsetHour() const;
  QDateTime fixedTime() const;
  QString titleText() const { return titles_.title; }
  QString subtitleText() const { return titles_.subtitle.value_or(QString()); }
  QString chipText() const { return chip_.text; }
  QColor chipColor() const { return chip_.fill; }
  QString photoUrl() const { return avatar_.photoUrl.value_or(QString()); }
  QString iconGlyph() const { return avatar_.glyph; }
  QColor iconColor() const { return avatar_.iconColor; }
  QColor discTop() const { return avatar_.gradientTop; }
  QColor discBottom() const { return avatar_.gradientBottom; }
  double densityHorizontal() const { return density_.horizontal; }
  double densityVertical() const { return density_.vertical; }
  double cardHeight() const { return layout_.cardHeight; }
  double sliderForcedHeight() const { return layout_.sliderHeight; }
  double sliderBoxHeight() const { return layout_.sliderBoxHeight; }
  double sliderTop() const { return layout_.sliderTop; }
  double titleSize() const { return metrics_.titleSize; }
  double subtitleSize() const { return metrics_.subtitleSize; }
  double avatarSize() const { return metrics_.avatarSize; }
  double clockSize() const { return metrics_.clockSize; }
  double suffixSize() const { return metrics_.suffixSize; }
  double chipTextSize() const { return metrics_.chipTextSize; }
  double dateSize() const { return metrics_.dateSize; }
  double nameStart() const { return metrics_.nameStart; }
  double nameTop() const { return metrics_.nameTop; }
  double clockEnd() const { return metrics_.clockEnd; }
  double clockTop() const { return metrics_.clockTop; }
  double outerLeft() const { return outer_.left; }
  double outerTop() const { return outer_.top; }
  double outerRight() const { return outer_.right; }
  double outerBottom() const { return outer_.bottom; }
  double topLeftRadius() const { return radii_.topLeft; }
  double topRightRadius() const { return radii_.topRight; }
  double bottomRightRadius() const { return radii_.bottomRight; }
  double bottomLeftRadius() const { return radii_.bottomLeft; }
  QVariantList cornerRadii() const {
    return {radii_.topLeft, radii_.topRight, radii_.bottomRight, radii_.bottomLeft};
  }

  // The slider's reports: each pins the instant; an end without a value (a reset) clears it.
  Q_INVOKABLE void slide(double fraction);
  Q_INVOKABLE void slideEnded(const QVariant& fraction);
  // Opening the picker: a click of haptic feedback and its starting value; then its result
  // ({year, month, day, hour, minute, secondPass}).
  Q_INVOKABLE QVariantMap beginPick() const;
  Q_INVOKABLE void pinPicked(const QVariantMap& picked);
  // Points a ClockWidget at the entity's zone.
  Q_INVOKABLE void attachClock(QObject* clock) const;
  // Gives a DateTimePickerState the entity's zone, whose repeated hours it tells apart.
  Q_INVOKABLE void attachPicker(QObject* picker) const;

  // Worked out again at once (the card does so on every change it hears of).
  void rebuild();

 signals:
  void entityChanged();
  void inputsChanged();
  void changed();
  void momentChanged();
  void chipChanged();
  void lookChanged();
  void layoutChanged();

 private:
  const Clock& clock() const;
  const QObject* context() const {
    return card_ ? static_cast<const QObject*>(card_.data()) : this;
  }
  Box* settings() const;
  void resolveStore();
  void listenSettings();
  void listenClocks(WallClocks& clocks);
  VisualDensity effectiveDensity() const;
  // A new moment (a scrub's step, the minute) for a card out of view waits until it comes into
  // view: a list's cards in its cache buffer do not follow every step.
  void momentMoved();
  bool inView() const;
  // What this card hides of the window's cards drawn under `below` (the scene's coordinates):
  // its body but the rounded corners, while it is shown whole; empty when it hides nothing.
  QRectF hiddenUnder(const QQuickItem* below) const;
  void watchView();
  void stopWatchingView();
  Q_SLOT void checkView();
  // Only what a new instant changes (the moment and the difference), once the rest is worked
  // out; else the whole rebuild.
  void rebuildMoment();
  // The moment and the difference from the resolved store, and the notifications of what moved.
  void updateMoment();

  std::optional<Entity> entity_;
  QPointer<QQuickItem> card_;
  QPointer<TimeControlsStore> store_;
  QPointer<TimeControlsStore> resolved_;
  QMetaObject::Connection storeConnection_;
  QMetaObject::Connection cardParentConnection_;
  QMetaObject::Connection settingsConnection_;
  QMetaObject::Connection themeConnection_;
  std::vector<QMetaObject::Connection> viewConnections_;
  bool momentWaits_ = false;
  QPointer<LocalizationScope> scope_;
  QPointer<Box> settings_;
  bool ownSettings_ = false;
  WallClocks* clocks_ = nullptr;
  WallClock* minute_ = nullptr;
  WallClock::ListenerId minuteListener_ = 0;
  QVariant title_;
  QVariant visualDensity_;
  double height_ = 110;
  double sliderHeight_ = 65;
  double topWavePadding_ = 0;
  double bottomWavePadding_ = 8;
  double horizontalPadding_ = 10;
  QVariant margin_;
  bool rounded_ = true;
  bool coversCards_ = false;
  QVariant borderRadius_ = 16;
  struct Edges {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Edges&) const = default;
  };
  struct Corners {
    double topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
    bool operator==(const Corners&) const = default;
  };
  Edges outer_;
  Corners radii_;
  // What the last `changed` told: the store, and whether it was told at all.
  TimeControlsStore* notifiedStore_ = nullptr;
  bool notifiedOnce_ = false;
  // The look and the sizes are worked out for the inputs as they are.
  bool built_ = false;

  // Made (componentComplete ran); inputs arrived since the last rebuild.
  bool complete_ = false;
  bool stale_ = true;
  // The entity changed since the look was last announced.
  bool entityDirty_ = true;
  std::optional<CardMoment> moment_;
  CardTitles titles_;
  DifferenceChip chip_;
  AvatarLook avatar_;
  VisualDensity density_;
  CardLayout layout_;
  HeaderMetrics metrics_;
};

}  // namespace meridale
