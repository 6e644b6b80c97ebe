#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <utility>
#include <vector>

namespace meridale {

class Box;

// The root view's side of the program, one per process: what the layers over the pages show
// (tray mode, title-bar height, the session-restore notice, the notice of damaged files set aside
// at the start, the forced-update screen), the start-up's phase and failure, the shell's texts in
// the user's language, and the actions of the layers. The program sets the values and the
// actions.
class AppShell : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // "starting", "running" or "failed".
  Q_PROPERTY(QString phase READ phase NOTIFY changed)
  Q_PROPERTY(QString failure READ failure NOTIFY changed)
  Q_PROPERTY(bool trayMode READ trayMode NOTIFY changed)
  Q_PROPERTY(int titleBarHeight READ titleBarHeight NOTIFY changed)
  Q_PROPERTY(bool unsupportedVersion READ unsupportedVersion NOTIFY changed)
  Q_PROPERTY(bool sessionRestoreFailed READ sessionRestoreFailed NOTIFY changed)
  // What the start tells the user once (a damaged file moved aside); empty: nothing.
  Q_PROPERTY(QString startNotice READ startNotice NOTIFY changed)
  Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

 public:
  struct Actions {
    std::function<void()> startDragging;
    std::function<void()> goToUpdateSource;
    std::function<void()> exitNow;
    std::function<void()> dismissSessionRestoreNotice;
    // The menu's update commands, also behind their shortcuts.
    std::function<void()> checkForUpdates;
    std::function<void()> showWhatsNew;
  };

  static AppShell* instance();
  static AppShell* create(QQmlEngine*, QJSEngine*);

  QString phase() const { return phase_; }
  QString failure() const { return failure_; }
  bool trayMode() const { return trayMode_; }
  int titleBarHeight() const { return titleBarHeight_; }
  bool unsupportedVersion() const { return unsupportedVersion_; }
  bool sessionRestoreFailed() const { return sessionRestoreFailed_; }
  QString startNotice() const { return startNotice_; }
  QVariantMap texts() const { return texts_; }

  void setRunning();
  void setFailed(const QString& failure);
  void setTrayMode(bool value) { assign(trayMode_, value); }
  void setTitleBarHeight(int value) { assign(titleBarHeight_, value); }
  void setUnsupportedVersion(bool value) { assign(unsupportedVersion_, value); }
  void setSessionRestoreFailed(bool value) { assign(sessionRestoreFailed_, value); }
  void setStartNotice(const QString& value) { assign(startNotice_, value); }
  void setTexts(const QVariantMap& value) { assign(texts_, value); }
  void setActions(Actions actions) { actions_ = std::move(actions); }

  // The shell's texts (the forced-update screen, the session-restore notice) in the language
  // stored in `settings` (none: the system's).
  void useLanguageOf(const Box* settings);
  // A damaged store `file` was moved aside to `copy` at this start (nothing when `copy` is
  // empty); tellStartNotices() tells the user once.
  void noteMovedAside(const QString& file, const QString& copy);
  // The keyring did not answer (or is missing) while the sign-in was restored: the sign-in will
  // not outlive this run. Told at once, beside what the start notice says.
  void noteKeyringFailed(const Box* settings, bool noAnswer);
  // The keyring answered after all and keeps the sign-in: its notice is withdrawn.
  void noteKeyringBack();
  // The start's notices in the user's language: the stores moved aside, above the keyring's
  // notice of this run; an earlier start's notice is gone.
  void tellStartNotices(const Box* settings);

  Q_INVOKABLE void startDragging() { run(actions_.startDragging); }
  Q_INVOKABLE void goToUpdateSource() { run(actions_.goToUpdateSource); }
  Q_INVOKABLE void exitNow() { run(actions_.exitNow); }
  Q_INVOKABLE void dismissSessionRestoreNotice() { run(actions_.dismissSessionRestoreNotice); }
  Q_INVOKABLE void checkForUpdates() { run(actions_.checkForUpdates); }
  Q_INVOKABLE void dismissStartNotice() { setStartNotice({}); }
  Q_INVOKABLE void showWhatsNew() { run(actions_.showWhatsNew); }

 signals:
  void changed();

 private:
  explicit AppShell(QObject* parent = nullptr) : QObject(parent) {}
  template <typename T>
  void assign(T& field, const T& value) {
    if (field == value) return;
    field = value;
    emit changed();
  }
  static void run(const std::function<void()>& action) {
    if (action) action();
  }

  QString phase_ = QStringLiteral("starting");
  QString failure_;
  bool trayMode_ = false;
  int titleBarHeight_ = 0;
  bool unsupportedVersion_ = false;
  bool sessionRestoreFailed_ = false;
  QString startNotice_;
  QVariantMap texts_;
  Actions actions_;
  std::vector<std::pair<QString, QString>> movedAside_;
  bool keyringFailed_ = false;
  QString keyringNotice_;
};

}  // namespace meridale
