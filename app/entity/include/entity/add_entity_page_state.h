#pragma once

#include <QVariant>

#include <functional>
#include <memory>

#include "entity/entity_form_state.h"

namespace meridale {

// The add page's two steps: where (a location, with a preview card) and who (name, picture,
// icon, colour, tags). Next makes the entity (a fresh id, a random face and colour), Back steps
// back or leaves, Save writes the entity with its tags through the store.
class AddEntityPageState : public EntityFormState {
  Q_OBJECT
  // A location value (LocationValue), or undefined.
  Q_PROPERTY(QVariant location READ location NOTIFY changed)
  Q_PROPERTY(bool hasLocation READ hasLocation NOTIFY changed)
  // The location field opens the search at once until a location was chosen.
  Q_PROPERTY(bool openSearch READ openSearch NOTIFY changed)
  // The pager's page (0 where, 1 who) and whether its 200 ms move is running (set by the view).
  Q_PROPERTY(int page READ page NOTIFY pageChanged)
  Q_PROPERTY(bool pagerMoving READ pagerMoving WRITE setPagerMoving NOTIFY pageChanged)
  // The preview card's entity (a JSON map) for the chosen location, or undefined.
  Q_PROPERTY(QVariant previewEntity READ previewEntity NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

 public:
  enum BackAction { Ignored, SteppedBack, Leave };
  Q_ENUM(BackAction)

  explicit AddEntityPageState(QObject* parent = nullptr);

  // A uniform integer in [0, max).
  using Draw = std::function<int(int max)>;
  // The two random draws of a new entity's face and colour (tests give fixed ones).
  void setRandomDraws(Draw icon, Draw color);

  QVariant location() const;
  bool hasLocation() const { return location_ != nullptr; }
  bool openSearch() const { return openSearch_; }
  int page() const { return page_; }
  bool pagerMoving() const { return pagerMoving_; }
  void setPagerMoving(bool moving);
  QVariant previewEntity() const;
  bool saving() const { return saving_; }

  // The screen view and the location-previewed statistic, once the page is shown.
  Q_INVOKABLE void started();
  Q_INVOKABLE void setLocation(const QVariant& location);
  void setLocationModel(LocationModelPtr location);
  // Makes or updates the entity and moves to the second page; false without a location.
  Q_INVOKABLE bool next();
  // Ignored while the pager moves (a second Back would leave the page and lose the input).
  Q_INVOKABLE int back();
  // Answers true when the entity was saved (the page then goes home).
  Q_INVOKABLE QCoro::QmlTask save();
  QCoro::Task<bool> saveTask();
  Q_INVOKABLE void sliderSlid(bool mine) { effects().sliderSlid(mine); }

 signals:
  void pageChanged();
  void savingChanged();

 protected:
  QCoro::Task<void> takeUploadedPicture(QString url) override;

 private:
  LocationModelPtr location_;
  bool openSearch_ = true;
  int page_ = 0;
  bool pagerMoving_ = false;
  bool saving_ = false;
  Draw iconDraw_;
  Draw colorDraw_;
};

}  // namespace meridale
