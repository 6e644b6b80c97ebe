#include "root_view.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "root_localization.h"

namespace meridale {

namespace {

constexpr char kRootView[] = "qrc:/qt/qml/Meridale/RootView.qml";

}  // namespace

RootView::RootView(QQmlEngine& engine, QQuickWindow& window) : engine_(engine), window_(&window) {}

RootView::~RootView() = default;

void RootView::preload(std::function<void()> read) {
  // The engine keeps the types until the first frame has dropped them.
  types_ = new QQmlComponent(&engine_, QUrl(QString::fromLatin1(kRootView)),
                             QQmlComponent::Asynchronous, &engine_);
  connect(types_, &QQmlComponent::statusChanged, this,
          [this, read = std::move(read)](QQmlComponent::Status status) {
            if (status != QQmlComponent::Loading && !item_ && !failed_) read();
          });
}

bool RootView::build(const Box* settings) {
  if (item_) return true;
  if (failed_ || !window_) return false;
  // Waits for what is left of the loading.
  QQmlComponent component(&engine_, QUrl(QString::fromLatin1(kRootView)));
  QObject* created = component.create();
  auto* root = qobject_cast<QQuickItem*>(created);
  if (root == nullptr) {
    delete created;
    qWarning().noquote() << "The root view could not be built:" << component.errorString();
    failed_ = true;
    return false;
  }
  QQuickItem* content = window_->contentItem();
  // Every view finds its language through the scope above the root.
  if (!localization_) localization_ = new RootLocalization(content);
  localization_->useStoredChoice(settings);
  root->setParent(content);
  root->setParentItem(content);
  item_ = root;
  return true;
}

QQuickItem* RootView::item() const {
  return item_;
}

RootLocalization* RootView::localization() const {
  return localization_;
}

void RootView::dropTypes() {
  delete types_;
}

}  // namespace meridale
