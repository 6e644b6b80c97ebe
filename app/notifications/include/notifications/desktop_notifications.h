#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <stdexcept>

namespace meridale {

// A notification service refused a call or could not be reached.
class NotificationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One notification as the desktop shows it.
struct DesktopNotification {
  QString title;
  std::optional<QString> body;
  // The label of the default action (a click), in the user's language.
  QString actionLabel = QStringLiteral("Open");
};

// The desktop's notification service: shows and closes notifications and reports what the user
// did with them. Events arrive on the UI thread.
class DesktopNotifications {
 public:
  // The user activated the notification (its default action).
  using ActivatedListener = std::function<void(quint32 id)>;
  // The notification went away (expired, dismissed, closed by us).
  using ClosedListener = std::function<void(quint32 id)>;

  virtual ~DesktopNotifications() = default;

  // Connects to the service's bus and starts hearing its events; throws NotificationError when
  // there is no bus. After a success a repeated call only hands the events to its listeners
  // instead of the earlier ones.
  virtual void connect(ActivatedListener onActivated, ClosedListener onClosed) = 0;
  // Whether a notification service is there to show notifications now.
  virtual bool isAvailable() = 0;
  // Shows a notification and gives the service's id for it; throws NotificationError.
  virtual QCoro::Task<quint32> show(DesktopNotification notification) = 0;
  // Takes a shown notification away; throws NotificationError.
  virtual QCoro::Task<void> close(quint32 id) = 0;
};

// The freedesktop notification service (org.freedesktop.Notifications) on the session bus.
// Notifications go out with normal urgency (do-not-disturb holds them back, they expire as the
// desktop decides), the program's icon and desktop entry, and a default action, so a click comes
// back as an activation.
class FreedesktopNotifications final : public QObject, public DesktopNotifications {
  Q_OBJECT

 public:
  static constexpr const char* kService = "org.freedesktop.Notifications";
  static constexpr const char* kPath = "/org/freedesktop/Notifications";
  static constexpr const char* kInterface = "org.freedesktop.Notifications";
  static constexpr int kCallTimeoutMs = 5000;
  // The program's desktop entry id, also its icon's name in the icon theme.
  static constexpr const char* kDesktopEntry = "dev.corvanel.meridale";

  // The icon the notifications carry: the program's own picture beside its installation, or
  // its icon theme name.
  static QString appIcon();

  // Uses the session bus when no connection is given.
  explicit FreedesktopNotifications(std::optional<QDBusConnection> bus = std::nullopt,
                                    QObject* parent = nullptr);
  ~FreedesktopNotifications() override;

  void connect(ActivatedListener onActivated, ClosedListener onClosed) override;
  bool isAvailable() override;
  QCoro::Task<quint32> show(DesktopNotification notification) override;
  QCoro::Task<void> close(quint32 id) override;

 private Q_SLOTS:
  void actionInvoked(quint32 id, const QString& actionKey);
  void notificationClosed(quint32 id, quint32 reason);

 private:
  QDBusConnection bus_;
  bool connected_ = false;
  ActivatedListener onActivated_;
  ClosedListener onClosed_;
};

}  // namespace meridale
