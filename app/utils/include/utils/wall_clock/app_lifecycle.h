#pragma once

#include <cstdint>
#include <string_view>

#include <QObject>
#include <QSet>

class QGuiApplication;
class QWindow;

namespace meridale {

// Whether the application is in front of the user.
enum class AppLifecycleState : std::uint8_t { resumed, inactive, hidden, paused, detached };

std::string_view toString(AppLifecycleState state);

// The application's lifecycle, as the toolkit reports it: active is resumed, inactive (no focus)
// is inactive, hidden is hidden, suspended is paused. A desktop's toolkit never says hidden, so
// the windows say it too: with Qt Quick windows made and none of them shown (all hidden, closed
// to the tray or minimised) the application is hidden. Tests drive their own with setState.
class AppLifecycle : public QObject {
  Q_OBJECT

 public:
  explicit AppLifecycle(AppLifecycleState initial = AppLifecycleState::resumed,
                        QObject* parent = nullptr);

  // Follows the running application's state (made on first use, on the UI thread).
  static AppLifecycle& shared();

  // Follows `app`'s state and its windows from now on, as shared() does.
  void follow(QGuiApplication* app);

  AppLifecycleState state() const { return state_; }
  // Says so only on a change.
  void setState(AppLifecycleState state);

 signals:
  void stateChanged(meridale::AppLifecycleState state);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(QWindow* window);
  void settle();

  AppLifecycleState state_;
  QGuiApplication* app_ = nullptr;
  QSet<QObject*> watched_;
};

}  // namespace meridale
