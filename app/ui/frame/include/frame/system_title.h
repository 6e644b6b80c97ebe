#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace meridale {

// The product name the title strip and the application switcher show.
inline constexpr char kProductName[] = "Meridale";

// Announces the page title for the application switcher. Delivery is queued: handlers hear of it
// after the current task, and a title announced while no handler listens is lost.
void setSystemTitle(const std::optional<QString>& title);

// "Meridale", or "Meridale | " followed by the title (also when it is empty).
QString systemTitleLabel(const std::optional<QString>& title);

// The process-wide stream of announced titles. Listeners are QObjects (the handler views); each
// delivery goes to the listeners that were subscribed when the title was announced and are
// still alive.
class SystemTitleChannel {
 public:
  using Listener = std::function<void(const std::optional<QString>&)>;

  static SystemTitleChannel& instance();

  // Ends with `context`, or with unsubscribe.
  int subscribe(QObject* context, Listener listener);
  void unsubscribe(int id);
  bool hasListeners() const;

  void add(const std::optional<QString>& title);

 private:
  struct Entry {
    int id;
    QPointer<QObject> context;
    std::shared_ptr<Listener> listener;
  };
  std::vector<Entry> entries_;
  int nextId_ = 1;
};

// The system request that sets the application-switcher description: a label and a primary
// colour.
class SystemChrome {
 public:
  virtual ~SystemChrome() = default;
  virtual void setApplicationSwitcherDescription(const QString& label, QRgb primaryColor) = 0;
};

// On Linux desktops the task bar and the window switcher show the window title, which is where
// the label goes; the colour has no place there.
class WindowTitleChrome final : public SystemChrome {
 public:
  explicit WindowTitleChrome(std::function<void(const QString&)> setTitle)
      : setTitle_(std::move(setTitle)) {}
  void setApplicationSwitcherDescription(const QString& label, QRgb) override {
    if (setTitle_) setTitle_(label);
  }

 private:
  std::function<void(const QString&)> setTitle_;
};

}  // namespace meridale
