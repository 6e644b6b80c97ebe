#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace meridale {

class Box;
class RootLocalization;

// The window's root view (RootView.qml) under the localisation scope through which every view
// finds its language. Its types are read on the QML loader thread from preload() on, while the
// start-up steps run; the view is built once, after those, or as soon as its types are there
// when the steps wait for something.
class RootView final : public QObject {
  Q_OBJECT

 public:
  RootView(QQmlEngine& engine, QQuickWindow& window);
  ~RootView() override;

  // Starts reading the types; `read` is told once they are read (or could not be), unless the
  // view was built, or failed to be, meanwhile.
  void preload(std::function<void()> read);
  // Builds the view once, in the language stored in `settings`, waiting for what is left of the
  // loading. False (logged) when it cannot be built, now or before.
  bool build(const Box* settings);
  // The preloaded types are not needed once the first frame is shown.
  void dropTypes();

  // None before the first build.
  QQuickItem* item() const;
  RootLocalization* localization() const;
  bool failed() const { return failed_; }

 private:
  QQmlEngine& engine_;
  QPointer<QQuickWindow> window_;
  QPointer<QQuickItem> item_;
  QPointer<RootLocalization> localization_;
  QPointer<QQmlComponent> types_;
  bool failed_ = false;
};

}  // namespace meridale
