#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include "box_store/box.h"

namespace meridale {

class AppLocalizations;
class AppNumberFormat;
class FrameScheduler;
class SystemChrome;
class WindowManager;

// What the page frame needs of the program, one per process: the box "settings", the window's
// title-bar height, the window-management facility, the system chrome, the store's
// session-restore flag and the frame's texts in the user's language. The program sets them at
// start-up; tests set fakes. Views read it as `FrameContext`.
class FrameContext : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int windowToolbarHeight READ windowToolbarHeight NOTIFY windowToolbarHeightChanged)
  Q_PROPERTY(bool showUrlBar READ showUrlBar NOTIFY settingsChanged)
  Q_PROPERTY(bool showInSystemTray READ showInSystemTray NOTIFY settingsChanged)
  Q_PROPERTY(bool sessionRestoreFailed READ sessionRestoreFailed NOTIFY sessionRestoreFailedChanged)
  Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

 public:
  static FrameContext* instance();
  static FrameContext* create(QQmlEngine*, QJSEngine*);

  // The box "settings" (none while the box store is closed). Every change of it is passed on
  // as settingKeyChanged.
  void setSettings(Box* settings);
  Box* settings() const { return settings_.data(); }
  void setWindowToolbarHeight(int height);
  int windowToolbarHeight() const { return windowToolbarHeight_; }
  // The window the caption buttons act on; the program hands it over once it exists, which can
  // be after the root view was built. A replaced facility must still live when it is replaced.
  void setWindowManager(WindowManager* manager);
  WindowManager* windowManager() const { return windowManager_; }
  void setSystemChrome(SystemChrome* chrome) { chrome_ = chrome; }
  SystemChrome* systemChrome() const { return chrome_; }
  // Post-frame work of the frame's controls (the shared scheduler unless set).
  void setScheduler(FrameScheduler* scheduler) { scheduler_ = scheduler; }
  FrameScheduler& scheduler() const;

  bool showUrlBar() const;
  bool showInSystemTray() const;

  bool sessionRestoreFailed() const { return sessionRestoreFailed_; }
  void setSessionRestoreFailed(bool failed);
  // What the banner's dismiss does: the store clears its flag.
  void setDismissSessionRestore(std::function<void()> dismiss) {
    dismissSessionRestore_ = std::move(dismiss);
  }
  Q_INVOKABLE void dismissSessionRestoreNotice();

  QVariantMap texts() const { return texts_; }
  // The catalogue the texts come from.
  const AppLocalizations& catalogue() const { return *catalogue_; }
  // The texts of the language the box "settings" asks for (the system's when none); again after
  // a change of that preference.
  void reloadTexts();
  // ASCII digits in the user's numerals when the preference asks for them.
  Q_INVOKABLE QString digits(const QString& text) const;

  // The account-deletion sheet's confirm gradient for the scheme's on-error colour.
  Q_INVOKABLE QVariantList deleteAccountGradient(const QColor& onError) const;

  // Announces the page title; undefined or null for none.
  Q_INVOKABLE void setSystemTitle(const QVariant& title);

 signals:
  void windowToolbarHeightChanged();
  void windowManagerChanged();
  void settingsChanged();
  void settingKeyChanged(const QString& key);
  void sessionRestoreFailedChanged();
  void textsChanged();

 private:
  explicit FrameContext(QObject* parent = nullptr);
  ~FrameContext() override;

  QPointer<Box> settings_;
  QMetaObject::Connection settingsConnection_;
  int windowToolbarHeight_ = 0;
  WindowManager* windowManager_ = nullptr;
  SystemChrome* chrome_ = nullptr;
  FrameScheduler* scheduler_ = nullptr;
  bool sessionRestoreFailed_ = false;
  std::function<void()> dismissSessionRestore_;
  QVariantMap texts_;
  std::shared_ptr<const AppNumberFormat> numbers_;
  std::unique_ptr<AppLocalizations> catalogue_;
};

// A title from a view: none for undefined and null, else its text.
std::optional<QString> titleFromVariant(const QVariant& title);

}  // namespace meridale
