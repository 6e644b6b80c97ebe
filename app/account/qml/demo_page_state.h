#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>

#include <memory>

#include <QCoroTask>

#include <views/time_controls.h>

namespace meridale {

class DemoTour;

// The demo page's state: the user's card and the demo cast on one shared instant, the steps and
// "Next". Once disposed it navigates no more.
class DemoPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  Q_PROPERTY(bool hasUser READ hasUser CONSTANT)
  // The entities in their stored form, for the cards.
  Q_PROPERTY(QVariant me READ me CONSTANT)
  Q_PROPERTY(QVariant person READ person NOTIFY castChanged)
  Q_PROPERTY(QVariant place READ place NOTIFY castChanged)
  Q_PROPERTY(meridale::TimeControlsStore* controls READ controls CONSTANT)
  Q_PROPERTY(Step step READ step NOTIFY stepChanged)
  Q_PROPERTY(QString stepName READ stepName NOTIFY stepChanged)
  Q_PROPERTY(bool finishing READ finishing NOTIFY stepChanged)

 public:
  enum Step { Mine, City, Clock, Done };
  Q_ENUM(Step)

  explicit DemoPageState(QObject* parent = nullptr);
  ~DemoPageState() override;

  QVariantMap texts() const { return texts_; }
  bool hasUser() const;
  QVariant me() const { return me_; }
  QVariant person();
  QVariant place();
  TimeControlsStore* controls() const { return controls_; }
  Step step() const;
  QString stepName() const;
  bool finishing() const { return finishing_; }

  Q_INVOKABLE void start();
  Q_INVOKABLE void mineSlid();
  Q_INVOKABLE void citySlid();
  Q_INVOKABLE void selfClockPickerDismissed();
  // A new cast, the steps from the start and the shared instant back to now.
  Q_INVOKABLE void reroll();
  // "Next", only once every step is done: on to the tray step while the page is still there.
  Q_INVOKABLE void next();
  Q_INVOKABLE void dispose() { mounted_ = false; }

 signals:
  void castChanged();
  void stepChanged();
  void navigate(const QString& route);

 private:
  QCoro::Task<void> runNext();

  // Kept out of this header: the module's type registrations include every view header at once.
  std::unique_ptr<DemoTour> tour_;
  QVariantMap texts_;
  QVariant me_;
  TimeControlsStore* controls_ = nullptr;
  bool mounted_ = true;
  bool finishing_ = false;
};

}  // namespace meridale
