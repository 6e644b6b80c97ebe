#pragma once

#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QStringList>
#include <QVariant>

#include <core/model/account.h>
#include <core/model/entity.h>
#include <offscreen/widget_renderer.h>

#include "share/share_actions.h"

namespace meridale {

// The share actions of the passports (copy or share, as text or as the passport's picture), the
// intents that carry a card's share request up to the root view, and the user the group cards
// read. Each action runs on its own; callers start it and do not wait. What the user must see
// afterwards goes to the nearest item above the calling one with a `showShareFeedback(kind,
// payload)` function, when the caller still exists: "copied" (a snack bar), "copiedText" (the
// text), "copiedImage" (the picture as a data URL) or "error".
class EntityPassportUtilsObject : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(EntityPassportUtils)
  QML_SINGLETON

 public:
  // The signed-in user and account come from the program's ShareViewServices.
  // Tests watch the statistics here; by default they are posted to the statistics service.
  static void setStatisticSink(std::function<void(const ShareStatistic&)> sink);
  // The renderer's settle time and timers (tests step them).
  static void setRenderOptions(WidgetRenderOptions options);
  // What renders a passport to PNG; by default the off-screen renderer. Tests make it fail.
  using Renderer = std::function<QCoro::Task<std::optional<RenderedImage>>(
      QQmlComponent* view, QVariantMap properties, WidgetRenderOptions options)>;
  static void setRenderer(Renderer renderer);

  explicit EntityPassportUtilsObject(QObject* parent = nullptr);

  Q_INVOKABLE void onShareText(QQuickItem* context, const QVariant& entity, bool copy);
  Q_INVOKABLE void onShareCardImage(QQuickItem* context, const QVariant& entity, bool copy);
  Q_INVOKABLE void onShareBulkTagEntityText(QQuickItem* context, const QStringList& tags,
                                            const QVariantList& entities, bool copy);
  Q_INVOKABLE void onShareBulkTagCardImage(QQuickItem* context, const QStringList& tags,
                                           const QVariantList& entities, bool copy);

  // The signed-in user's entity as its JSON map; null without one.
  Q_INVOKABLE QVariant currentUser() const;
  // The entity's name, or its place's when it has none.
  Q_INVOKABLE QString displayText(const QVariant& entity) const;
  // The catalogue texts of the sheets, menus and dialogs.
  Q_INVOKABLE QVariantMap texts(QObject* context) const;
  // Hands an intent ("shareEntity" with the entity, "shareBulkTagEntity" with {tags, entities})
  // to the nearest item above `from` whose `handleIntent(kind, payload)` answers true.
  Q_INVOKABLE bool raiseIntent(QQuickItem* from, const QString& kind, const QVariant& payload);
  // The one way to open an entity's share sheet (a card's menu and the details page alike):
  // over `context`'s screen in a sheet of radius 16, its passport on the time store that
  // `context` reads (the nearest above it, unless `store` is given), so the sheet shows the
  // instant pinned there. The sheet's route, or null when none could be shown.
  Q_INVOKABLE QObject* showShareEntitySheet(QQuickItem* context, const QVariant& entity,
                                            QObject* store = nullptr);

 signals:
  // An action ended (tests wait for it): "entity_text", "entity_card_image", ... or "failed".
  void actionEnded(const QString& contentType);

 private:
  QPointer<QQmlComponent> entitySheet_;
};

}  // namespace meridale
