/*
 * Makes the texture layer behind a moved picture on first use and points it at the item to show;
 * hiding empties the layer and keeps it for the next time.
 */
#include "item_picture.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>

namespace meridale {

namespace {

// Items without an engine of their own (made from C++) borrow this one to make their layers.
QQmlEngine& fallbackEngine() {
  // The engine belongs to the application object; the QPointer turns null when it goes, so a later
  // call makes a new one.
  static QPointer<QQmlEngine> engine;
  if (engine == nullptr) engine = new QQmlEngine(QCoreApplication::instance());
  return *engine;
}

QQuickItem* makeLayer(QQuickItem* host) {
  QQmlEngine* engine = qmlEngine(host);
  if (engine == nullptr) engine = &fallbackEngine();
  QQmlComponent component(engine);
  component.setData("import QtQuick\nShaderEffectSource { hideSource: true; live: true }\n",
                    QUrl(QStringLiteral("item_picture.qml")));
  auto* layer = qobject_cast<QQuickItem*>(component.create());
  if (layer == nullptr) {
    qWarning("ItemPicture: %s", qPrintable(component.errorString()));
    return nullptr;
  }
  // The first parent owns the layer, the second places it in the scene.
  layer->setParent(host);
  layer->setParentItem(host);
  return layer;
}

}  // namespace

ItemPicture::~ItemPicture() {
  // The host owns the layer as well; if it has already been deleted, the pointer is null and this
  // does nothing.
  delete layer_.data();
}

void ItemPicture::show(QQuickItem* source, const QRectF& place, qreal z) {
  if (layer_ == nullptr) layer_ = makeLayer(host_);
  if (layer_ == nullptr) return;
  if (layer_->property("sourceItem").value<QQuickItem*>() != source) {
    layer_->setProperty("sourceItem", QVariant::fromValue(source));
  }
  layer_->setPosition(place.topLeft());
  layer_->setSize(place.size());
  layer_->setZ(z);
  layer_->setVisible(true);
}

void ItemPicture::hide() {
  if (layer_ == nullptr) return;
  // Without a source the layer no longer hides the item.
  layer_->setProperty("sourceItem", QVariant::fromValue<QQuickItem*>(nullptr));
  layer_->setVisible(false);
}

}  // namespace meridale
