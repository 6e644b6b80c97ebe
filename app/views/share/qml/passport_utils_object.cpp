/*
 * Copies or shares entity and tag-group passports, as text or as a rendered PNG, and opens the
 * sheet that offers this. Text actions build the message and then copy it within the call or await
 * the system share in a detached task. Image actions first render a QML component off screen and
 * then copy or share the bytes. A completed action gives the caller's view its feedback where
 * there is some, posts the statistic and emits `actionEnded`, in that order. Sink, render options
 * and renderer are process-wide statics, so a change to one applies to every instance.
 */
#include "passport_utils_object.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <box_store/box.h>
#include <l10n/app_localizations.h>
#include <l10n/locale_lookup.h>
#include <l10n/localization_scope.h>
#include <services/detached_task.h>
#include <services/qml_values.h>
#include <services_system/stat_service.h>
#include <sheets/sheets.h>
#include <tazel_logger/tazel_logger.h>
#include <views/time_controls.h>

#include "passport_state.h"
#include "share/passport_utils.h"
#include "share/share_texts.h"
#include "share/share_view_services.h"
#include "share/system_share.h"
#include "state/view_scope.h"

namespace meridale {

namespace {

// Returned by reference, so that the setter and `post` work on the same object. It is empty until
// a sink is set, and `post` takes empty as "use the statistics service".
std::function<void(const ShareStatistic&)>& statisticSink() {
  static std::function<void(const ShareStatistic&)> sink;
  return sink;
}

// Shared defaults for each render. `render` works on a copy, so the language chosen for one
// picture does not carry over to the next.
WidgetRenderOptions& renderOptions() {
  static WidgetRenderOptions options;
  return options;
}

// Empty by default; `render` then falls back to WidgetRenderer.
EntityPassportUtilsObject::Renderer& renderer() {
  static EntityPassportUtilsObject::Renderer value;
  return value;
}

// Empty when the value can't be read as an entity. Callers must test it: a list skips the entry,
// an action ends with nothing copied or shared.
std::optional<Entity> readEntity(const QVariant& given) {
  return entityFromQml(given, "Share");
}

// Unreadable entries are skipped and the order is kept, so the result can be shorter than `list`
// and its indexes need not match.
std::vector<Entity> readEntities(const QVariantList& list) {
  std::vector<Entity> out;
  for (const QVariant& json : list) {
    if (auto entity = readEntity(json)) out.push_back(std::move(*entity));
  }
  return out;
}

// The message, statistic and file name helpers take UTF-8 standard strings; order and duplicates
// stay as given.
std::vector<std::string> standard(const QStringList& tags) {
  std::vector<std::string> out;
  for (const QString& tag : tags) out.push_back(tag.toStdString());
  return out;
}

AppLocalizations textsFor(const QObject* context) {
  return AppLocalizations::of(context);
}

// Without a settings box the text still gets a complete format: US English, Latin digits and the
// default web address.
ShareTextFormat shareFormat(const QObject* view) {
  if (const Box* box = PassportState::settingsBox(view)) return ShareTextFormat::detached(*box);
  return {AppDateFormat("en-US", false, NumberingSystem::latin),
          AppNumberFormat("en-US", NumberingSystem::latin), defaultWebAppUrl()};
}

// A sink replaces the service altogether and runs within this call. Otherwise the logging runs as
// its own task, so the action does not wait for it.
void post(const ShareStatistic& statistic) {
  if (statisticSink()) {
    statisticSink()(statistic);
    return;
  }
  detachTask(std::weak_ptr<int>(), "StatService.logShare",
             StatService::logShare(statistic.contentType, statistic.itemId, statistic.method));
}

// The nearest item from `item` up with a function `name(kind, payload)`; false when none took it.
bool callUp(QQuickItem* item, const char* name, const QString& kind, const QVariant& payload,
            bool needsTrue) {
  // The meta-object finds a method by its full signature, not by its bare name. QML functions with
  // untyped parameters are registered with QVariant ones, so "handleIntent" is looked up as
  // "handleIntent(QVariant,QVariant)"; a handler with typed parameters or another number of them
  // would be passed over.
  const QByteArray signature = QByteArray(name) + "(QVariant,QVariant)";
  // The walk begins at the item itself, so a view can handle its own call. A null item gives false
  // at once.
  for (; item != nullptr; item = item->parentItem()) {
    if (item->metaObject()->indexOfMethod(signature.constData()) < 0) continue;
    QVariant answer;
    QMetaObject::invokeMethod(item, name, Q_RETURN_ARG(QVariant, answer), Q_ARG(QVariant, kind),
                              Q_ARG(QVariant, payload));
    // With `needsTrue` an item that answers false lets the search go on to its parents. Without it
    // the nearest item with the function ends the search, whatever it answers.
    if (!needsTrue || answer.toBool()) return true;
  }
  return false;
}

// The nearest handler takes the message, so nested views that can each show feedback don't show it
// twice.
void feedback(const QPointer<QQuickItem>& caller, const QString& kind,
              const QVariant& payload = {}) {
  // A closed sheet hears nothing; what was copied or shared stays done.
  if (caller) callUp(caller.data(), "showShareFeedback", kind, payload, false);
}

// Makes a new component for one picture, loaded from the module's resources by its file name. The
// context's engine comes first and the owner's is the fallback; with neither the result is null,
// which `render` reports like a failed picture.
QQmlComponent* passportComponent(QObject* owner, QQuickItem* context, const char* file) {
  QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
  if (engine == nullptr) engine = qmlEngine(owner);
  if (engine == nullptr) return nullptr;
  return new QQmlComponent(
      engine, QUrl(QStringLiteral("qrc:/qt/qml/Meridale/") + QString::fromLatin1(file)), owner);
}

// Renders the passport and hands its PNG to `then`; a failed render shows the error instead.
QCoro::Task<std::optional<QByteArray>> render(QQmlComponent* component, QVariantMap properties,
                                              QPointer<QQuickItem> caller) {
  // Stays empty when there is no component, so a missing engine ends in the same error branch as a
  // failed render.
  std::optional<RenderedImage> image;
  if (component != nullptr) {
    // Without the caller: the picture is finished even when the sheet closes meanwhile. It is
    // drawn in the caller's language.
    WidgetRenderOptions options = renderOptions();
    // The caller can already be gone here. The locale from the shared options then stays, as it
    // does when the scope has no locale of its own.
    const LocalizationScope* scope = caller ? LocalizationScope::of(caller.data()) : nullptr;
    if (scope != nullptr && scope->locale()) options.locale = *scope->locale();
    auto rendering =
        renderer() ? renderer()(component, properties, options)
                   : WidgetRenderer::createImageFromWidget(component, nullptr, properties, options);
    image = co_await std::move(rendering);
    component->deleteLater();
  }
  // A picture without bytes counts as a failure too, so nothing empty reaches the clipboard or the
  // share sheet. The empty result tells `shareImage` to stop; the user has been told by then.
  if (!image || image->png.isEmpty()) {
    TazelLogger::error("Failed to share card image");
    feedback(caller, QStringLiteral("error"));
    co_return std::nullopt;
  }
  co_return image->png;
}

// Picture file names are built from the user's local time, not from UTC.
QDateTime localNow() {
  return QDateTime::currentDateTime();
}

// Tells the view that the picture is on the clipboard.
using CopiedFeedback =
    std::function<void(const QPointer<QQuickItem>& caller, const QByteArray& png)>;

// Renders a passport, then copies its picture to the clipboard or hands it with `request` to the
// share sheet; `copied` tells the view when it reached the clipboard (through a share sheet that
// copies, only with `sharedCopyCounts`). Then the statistic goes out and the action ends; a
// failed render ends it as "failed".
void shareImage(std::string label, QQmlComponent* component, QVariantMap properties,
                ShareRequest request, bool copy, ShareStatistic statistic,
                QPointer<QQuickItem> caller, QPointer<EntityPassportUtilsObject> self,
                CopiedFeedback copied, bool sharedCopyCounts) {
  // Everything the coroutine needs comes in as a parameter, not as a capture. Parameters are moved
  // or copied into the coroutine's frame and last until it ends, while captures would live in the
  // lambda object, which is gone once this statement is done and the coroutine may still be
  // suspended.
  detachTask(std::weak_ptr<int>(), std::move(label),
             [](QQmlComponent* component, QVariantMap properties, ShareRequest request, bool copy,
                ShareStatistic statistic, QPointer<QQuickItem> caller,
                QPointer<EntityPassportUtilsObject> self, CopiedFeedback copied,
                bool sharedCopyCounts) -> QCoro::Task<void> {
               auto rendering = render(component, properties, caller);
               const std::optional<QByteArray> png = co_await std::move(rendering);
               // The error has already been shown by `render`, so this branch only signals the
               // end. No statistic is posted for a picture that was not made.
               if (!png) {
                 if (self) emit self->actionEnded(QStringLiteral("failed"));
                 co_return;
               }
               if (copy) {
                 copyPngToClipboard(*png);
                 copied(caller, *png);
               } else {
                 // The picture is added here because it did not exist when the action filled in
                 // the rest of the request.
                 request.png = *png;
                 auto sharing = SystemShare::current()->share(std::move(request));
                 const bool viaClipboard = co_await std::move(sharing);
                 // The share reports whether it went through the clipboard. A single card then
                 // shows "copied", as it passes true for `sharedCopyCounts`; a group card passes
                 // false and shows nothing.
                 if (viaClipboard && sharedCopyCounts) copied(caller, *png);
               }
               // Posted even when the object has been destroyed meanwhile; only the signal needs
               // it alive. The method was fixed when the action began, so a share that ended on
               // the clipboard still counts as a share.
               post(statistic);
               if (self) emit self->actionEnded(QString::fromStdString(statistic.contentType));
             }(component, std::move(properties), std::move(request), copy, std::move(statistic),
                                       caller, self, std::move(copied), sharedCopyCounts));
}

}  // namespace

// An empty function brings back posting to the statistics service.
void EntityPassportUtilsObject::setStatisticSink(std::function<void(const ShareStatistic&)> sink) {
  statisticSink() = std::move(sink);
}

// Applies to renders that begin afterwards; one under way keeps the copy it took.
void EntityPassportUtilsObject::setRenderOptions(WidgetRenderOptions options) {
  renderOptions() = std::move(options);
}

// An empty function brings back the off-screen renderer.
void EntityPassportUtilsObject::setRenderer(Renderer value) {
  renderer() = std::move(value);
}

EntityPassportUtilsObject::EntityPassportUtilsObject(QObject* parent) : QObject(parent) {}

// Read from the services on each call and not kept here. An invalid QVariant stands for nobody
// signed in.
QVariant EntityPassportUtilsObject::currentUser() const {
  const std::optional<Entity> user = viewServices<ShareViewServices>(this).user();
  if (!user) return {};
  return qmlFromJson(user->toJson());
}

// An entity that can't be read gives an empty string.
QString EntityPassportUtilsObject::displayText(const QVariant& entity) const {
  const std::optional<Entity> read = readEntity(entity);
  return read ? memberDisplayText(*read) : QString();
}

QVariantMap EntityPassportUtilsObject::texts(QObject* context) const {
  // Asked again when the language changes, also by views being taken out of their list (which
  // hang nowhere then): they get nothing.
  if (LocalizationScope::of(context) == nullptr) {
    qWarning("EntityPassportUtils.texts: no localisation scope above the view");
    return {};
  }
  const AppLocalizations t = textsFor(context);
  // The keys are the names of the catalogue getters, and QML looks the texts up by them. A key
  // renamed on one side gives undefined in the view, not a build error, so change both together.
  return QVariantMap{{"entityShareTitlePrefix", t.entityShareTitlePrefix()},
                     {"entityCopyOptionsHeading", t.entityCopyOptionsHeading()},
                     {"entityCopyAsImageAction", t.entityCopyAsImageAction()},
                     {"entityCopyAsTextAction", t.entityCopyAsTextAction()},
                     {"entityShareOptionsHeading", t.entityShareOptionsHeading()},
                     {"entityShareAsImageAction", t.entityShareAsImageAction()},
                     {"entityShareAsTextAction", t.entityShareAsTextAction()},
                     {"entityUiCopiedToClipboard", t.entityUiCopiedToClipboard()},
                     {"entityUiShareCardError", t.entityUiShareCardError()},
                     {"entityUiShare", t.entityUiShare()},
                     {"entityUiViewDetails", t.entityUiViewDetails()},
                     {"servicesUiError", t.servicesUiError()},
                     {"servicesUiDismiss", t.servicesUiDismiss()}};
}

// The payload is unwrapped once before the walk, so each item asked gets the same plain value.
// False means that no item from `from` upwards accepted the intent.
bool EntityPassportUtilsObject::raiseIntent(QQuickItem* from, const QString& kind,
                                            const QVariant& payload) {
  return callUp(from, "handleIntent", kind, unwrapQml(payload), true);
}

// The sheet's component is created on the first call and kept for later ones, while each call
// passes its own entity and store as properties.
QObject* EntityPassportUtilsObject::showShareEntitySheet(QQuickItem* context,
                                                         const QVariant& entity, QObject* store) {
  if (context == nullptr) return nullptr;
  QQmlEngine* engine = qmlEngine(context);
  if (engine == nullptr) return nullptr;
  if (!entitySheet_) {
    entitySheet_ = new QQmlComponent(
        engine, QUrl(QStringLiteral("qrc:/qt/qml/Meridale/ShareEntitySheet.qml")), this);
  }
  // Covers a component with errors as well as one still loading. The caller gets null, the same as
  // for a missing context or engine.
  if (!entitySheet_->isReady()) {
    TazelLogger::warning("ShareEntitySheet is not ready: " +
                         entitySheet_->errorString().toStdString());
    return nullptr;
  }
  // The cast gives null both for no store and for an object of another type, and either way the
  // nearest store above `context` is used.
  auto* own = qobject_cast<TimeControlsStore*>(store);
  TimeControlsStore* shown = own != nullptr ? own : nearestTimeControlsStore(context);
  BottomSheetOptions options;
  options.radius = 16;
  return showStupidBottomSheet(context, entitySheet_, options,
                               {{QStringLiteral("entity"), unwrapQml(entity)},
                                {QStringLiteral("store"), QVariant::fromValue(shown)}});
}

// Message and statistic are fixed before anything is awaited, so later changes in the view don't
// reach them. An unreadable entity ends the call with no feedback and no signal.
void EntityPassportUtilsObject::onShareText(QQuickItem* context, const QVariant& given, bool copy) {
  const std::optional<Entity> entity = readEntity(given);
  if (!entity) return;
  QPointer<QQuickItem> caller(context);
  const QString message = constructEntityShareMessage(*entity, shareFormat(this));
  const ShareStatistic statistic =
      entityTextStatistic(*entity, copy ? ShareMethod::copy : ShareMethod::share);
  // The copy is done within the call, so `actionEnded` is emitted before it returns; a listener
  // must be connected beforehand.
  if (copy) {
    copyTextToClipboard(message);
    feedback(caller, QStringLiteral("copied"));
    post(statistic);
    emit actionEnded(QString::fromStdString(statistic.contentType));
    return;
  }
  ShareRequest request;
  request.text = message;
  request.subject = entityShareSubject(*entity, textsFor(context));
  QPointer<EntityPassportUtilsObject> self(this);
  detachTask(std::weak_ptr<int>(), "EntityPassportUtils.onShareText",
             [](ShareRequest request, ShareStatistic statistic, QPointer<QQuickItem> caller,
                QPointer<EntityPassportUtilsObject> self) -> QCoro::Task<void> {
               auto sharing = SystemShare::current()->share(std::move(request));
               const bool copied = co_await std::move(sharing);
               // Said only when the share went through the clipboard; after any other share the
               // view gets no message.
               if (copied) feedback(caller, QStringLiteral("copied"));
               post(statistic);
               if (self) emit self->actionEnded(QString::fromStdString(statistic.contentType));
             }(std::move(request), statistic, caller, self));
}

// The card gets the entity as plain JSON, while the entity read here serves the text, subject,
// file name and statistic. Rendering and delivery are left to `shareImage`.
void EntityPassportUtilsObject::onShareCardImage(QQuickItem* context, const QVariant& given,
                                                 bool copy) {
  const std::optional<Entity> entity = readEntity(given);
  if (!entity) return;
  QPointer<QQuickItem> caller(context);
  QPointer<EntityPassportUtilsObject> self(this);
  const QVariantMap properties{
      {"entity", unwrapQml(given)}, {"showDetails", true}, {"rounded", false}, {"width", 460}};
  ShareRequest request;
  // A copy puts just the picture on the clipboard, so the request stays empty then.
  if (!copy) {
    request.text = constructEntityShareMessage(*entity, shareFormat(this));
    request.subject = entityShareSubject(*entity, textsFor(context));
    request.fileName = entityImageFileName(*entity, localNow());
  }
  const ShareStatistic statistic =
      entityImageStatistic(*entity, copy ? ShareMethod::copy : ShareMethod::share);
  QQmlComponent* component = passportComponent(this, context, "EntityPassportCard.qml");
  shareImage(
      "EntityPassportUtils.onShareCardImage", component, properties, std::move(request), copy,
      statistic, caller, self,
      [](const QPointer<QQuickItem>& caller, const QByteArray&) {
        feedback(caller, QStringLiteral("copied"));
      },
      true);
}

// Needs both the account and the user's entity, because the message is built from both. Without
// either it logs a warning and ends without feedback or signal. Unreadable entities are left out
// of the text.
void EntityPassportUtilsObject::onShareBulkTagEntityText(QQuickItem* context,
                                                         const QStringList& tags,
                                                         const QVariantList& entities, bool copy) {
  const ShareViewServices& signedIn = viewServices<ShareViewServices>(this);
  const std::optional<Account> account = signedIn.account();
  const std::optional<Entity> user = signedIn.user();
  if (!account || !user) {
    TazelLogger::warning("Share: no signed-in user for the group's text");
    return;
  }
  QPointer<QQuickItem> caller(context);
  const std::vector<std::string> tagList = standard(tags);
  const QString message = constructBulkTagEntityShareMessage(
      *account, tagList, readEntities(entities), *user, shareFormat(this));
  const ShareStatistic statistic =
      groupTextStatistic(tagList, copy ? ShareMethod::copy : ShareMethod::share);
  if (copy) {
    copyTextToClipboard(message);
    // The copied text goes along as payload, so the view can show what was copied.
    feedback(caller, QStringLiteral("copiedText"), message);
    post(statistic);
    emit actionEnded(QString::fromStdString(statistic.contentType));
    return;
  }
  ShareRequest request;
  request.text = message;
  request.subject = groupShareSubject(tagList, textsFor(context));
  QPointer<EntityPassportUtilsObject> self(this);
  detachTask(std::weak_ptr<int>(), "EntityPassportUtils.onShareBulkTagEntityText",
             [](ShareRequest request, ShareStatistic statistic, QPointer<QQuickItem> caller,
                QPointer<EntityPassportUtilsObject> self) -> QCoro::Task<void> {
               // Kept aside before the request is moved into the share, because the feedback
               // afterwards needs it.
               const QString text = request.text;
               auto sharing = SystemShare::current()->share(std::move(request));
               const bool copied = co_await std::move(sharing);
               if (copied) feedback(caller, QStringLiteral("copiedText"), text);
               post(statistic);
               if (self) emit self->actionEnded(QString::fromStdString(statistic.contentType));
             }(std::move(request), statistic, caller, self));
}

// Needs no signed-in user here, unlike the group's text. The entities are handed to the card
// unwrapped but not read, so an entry that can't be read is left to the card.
void EntityPassportUtilsObject::onShareBulkTagCardImage(QQuickItem* context,
                                                        const QStringList& tags,
                                                        const QVariantList& entities, bool copy) {
  QPointer<QQuickItem> caller(context);
  QPointer<EntityPassportUtilsObject> self(this);
  const std::vector<std::string> tagList = standard(tags);
  QVariantList members;
  for (const QVariant& entity : entities) members.push_back(unwrapQml(entity));
  const QVariantMap properties{{"entities", members}, {"tags", tags}, {"width", 460}};
  ShareRequest request;
  if (!copy) {
    // No text; the subject is the group's, as for its text.
    request.subject = groupShareSubject(tagList, textsFor(context));
    request.fileName = groupImageFileName(tagList, localNow());
  }
  const ShareStatistic statistic =
      groupImageStatistic(tagList, copy ? ShareMethod::copy : ShareMethod::share);
  QQmlComponent* component = passportComponent(this, context, "BulkEntityTagPassportCard.qml");
  shareImage(
      "EntityPassportUtils.onShareBulkTagCardImage", component, properties, std::move(request),
      copy, statistic, caller, self,
      [](const QPointer<QQuickItem>& caller, const QByteArray& png) {
        // The picture travels inside the string, so the view needs no file. Base64 turns 3 bytes
        // into 4 characters: a PNG of 300,000 bytes gives about 400,000.
        feedback(caller, QStringLiteral("copiedImage"),
                 QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
      },
      false);
}

}  // namespace meridale
