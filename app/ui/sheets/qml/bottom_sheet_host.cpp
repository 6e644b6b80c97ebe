/*
 * Builds, stacks and removes the frames of bottom sheets, and finds the host a view should use.
 * push() creates a route and its frame, records both with the item that had focus, and starts the
 * opening motion. The route's finished signal later leads to remove(), which drops the entry,
 * schedules both objects for deletion and hands focus on. Entries hold guarded pointers, so each
 * is checked before use.
 */
#include "sheets/bottom_sheet_host.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtDebug>

#include <functional>

namespace meridale {

BottomSheetHost::BottomSheetHost(QQuickItem* parent) : QQuickItem(parent) {}

// The routes are children and are deleted only by the QObject base, after routes_ is gone;
// disconnecting first keeps finished from reaching remove() in between.
BottomSheetHost::~BottomSheetHost() {
  for (const Entry& entry : routes_) {
    if (entry.route) entry.route->disconnect(this);
  }
}

void BottomSheetHost::setToolbarHeight(int height) {
  height = std::max(0, height);
  if (height == toolbarHeight_) return;
  toolbarHeight_ = height;
  emit toolbarHeightChanged();
}

QList<BottomSheetRoute*> BottomSheetHost::routes() const {
  QList<BottomSheetRoute*> out;
  for (const Entry& entry : routes_) {
    if (entry.route) out.append(entry.route);
  }
  return out;
}

BottomSheetRoute* BottomSheetHost::push(QQmlComponent* builder, const QVariantMap& options) {
  return push(builder, BottomSheetOptions::fromMap(options));
}

BottomSheetRoute* BottomSheetHost::push(QQmlComponent* builder, const BottomSheetOptions& options,
                                        const QVariantMap& contentProperties) {
  QQmlEngine* engine = qmlEngine(this);
  if (engine == nullptr || builder == nullptr) {
    qWarning("Bottom sheet not shown: %s", builder == nullptr ? "no content" : "host outside QML");
    return nullptr;
  }
  FrameScheduler* scheduler = scheduler_ ? scheduler_.data() : &FrameScheduler::shared();
  auto* route = new BottomSheetRoute(builder, options, scheduler, this);
  route->setContentProperties(contentProperties);
  QQmlComponent frameComponent(engine,
                               QUrl(QStringLiteral("qrc:/qt/qml/Meridale/BottomSheetFrame.qml")));
  // Made under the host, so the content finds what hangs above the host (its language) while
  // it is built.
  QObject* made =
      frameComponent.beginCreate(qmlContext(this) ? qmlContext(this) : engine->rootContext());
  if (made != nullptr) {
    made->setParent(this);
    // Set between beginCreate and completeCreate, so bindings in the frame see the route and host
    // when they are first evaluated.
    frameComponent.setInitialProperties(made,
                                        {{QStringLiteral("route"), QVariant::fromValue(route)},
                                         {QStringLiteral("host"), QVariant::fromValue(this)}});
    frameComponent.completeCreate();
  }
  auto* frame = qobject_cast<QQuickItem*>(made);
  if (frame == nullptr) {
    qWarning("Bottom sheet not shown: %s", qPrintable(frameComponent.errorString()));
    // The frame goes before the route it was given as a property. It may be null here, which
    // delete accepts.
    delete made;
    delete route;
    return nullptr;
  }
  frame->setParent(this);
  frame->setParentItem(this);
  // Taken before the append, so the first frame gets 0 and the second 1. If the lower of two
  // closes first, the next frame also gets 1 and lies on top as the later sibling.
  frame->setZ(routes_.size());
  // What had the keys gets them back when the sheet closes.
  QPointer<QQuickItem> opener = window() ? window()->activeFocusItem() : nullptr;
  frame->forceActiveFocus();
  routes_.append({route, frame, opener});
  connect(route, &BottomSheetRoute::finished, this, [this, route] { remove(route); });
  emit countChanged();
  // Comes last, once the entry and the finished connection are in place. If the content already
  // closed itself while being built, open() does nothing and the closing motion carries on.
  route->open();
  return route;
}

void BottomSheetHost::remove(BottomSheetRoute* route) {
  for (qsizetype i = 0; i < routes_.size(); ++i) {
    if (routes_[i].route != route) continue;
    QPointer<QQuickItem> frame = routes_[i].frame;
    QPointer<QQuickItem> opener = routes_[i].opener;
    // The entry leaves the list first, so back() below is the sheet underneath and count is right
    // when countChanged is sent.
    routes_.removeAt(i);
    if (frame) {
      frame->setVisible(false);
      frame->deleteLater();
    }
    // Deletion is deferred because this runs inside the route's own finished signal.
    route->deleteLater();
    // Focus goes back to what opened the sheet while it is still shown, else to the sheet below.
    if (opener && opener->isVisible() && opener->window() == window())
      opener->forceActiveFocus(Qt::OtherFocusReason);
    else if (!routes_.isEmpty() && routes_.back().frame)
      routes_.back().frame->forceActiveFocus();
    emit countChanged();
    return;
  }
}

BottomSheetHost* BottomSheetHost::nearest(QQuickItem* context) {
  for (QQuickItem* item = context; item != nullptr; item = item->parentItem()) {
    if (auto* host = qobject_cast<BottomSheetHost*>(item)) return host;
  }
  if (context == nullptr || context->window() == nullptr) return nullptr;
  // A sheet opened from a page finds the host the root view lays over the pages.
  BottomSheetHost* found = nullptr;
  // Walks the whole item tree depth first and overwrites `found` at each host, so the last one in
  // child order wins.
  std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
    if (auto* host = qobject_cast<BottomSheetHost*>(item)) found = host;
    for (QQuickItem* child : item->childItems()) visit(child);
  };
  visit(context->window()->contentItem());
  return found;
}

}  // namespace meridale
