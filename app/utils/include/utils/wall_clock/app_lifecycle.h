#pragma once

#include <cstdint>
#include <string_view>

#include <QObject>

namespace meridale {

// Whether the application is in front of the user.
enum class AppLifecycleState : std::uint8_t { resumed, inactive, hidden, paused, detached };

std::string_view toString(AppLifecycleState state);

// The application's lifecycle, as the toolkit reports it: active is resumed, inactive (no focus)
// is inactive, hidden is hidden, suspended is paused. Tests drive their own with setState.
class AppLifecycle : public QObject {
  Q_OBJECT

 public:
  explicit AppLifecycle(AppLifecycleState initial = AppLifecycleState::resumed,
                        QObject* parent = nullptr);

  // Follows the running application's state (made on first use, on the UI thread).
  static AppLifecycle& shared();

  AppLifecycleState state() const { return state_; }
  // Says so only on a change.
  void setState(AppLifecycleState state);

 signals:
  void stateChanged(meridale::AppLifecycleState state);

 private:
  AppLifecycleState state_;
};

}  // namespace meridale
