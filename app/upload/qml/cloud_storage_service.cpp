/*
 * Takes a picked picture to its stored download URL and shows a sheet while it goes up.
 * uploadLocallyResized checks the names, re-encodes the bytes, starts the upload and hands it to
 * uploadDialog together with a follow-up. The follow-up fetches the URL and loads the picture once
 * before the result is set. Route, sheet state and QML component form one ownership chain, while
 * the running upload is shared between the sheet and the follow-up. The image preloader is one
 * replaceable function for the whole process.
 */
#include "upload/cloud_storage_service.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <QCoroNetworkReply>

#include <firebase/firebase_storage.h>
#include <l10n/locale_lookup.h>
#include <state/view_scope.h>
#include <tazel_logger/tazel_logger.h>

#include "sheets/sheets.h"
#include "upload/image_encoding.h"
#include "upload/picture_preparation.h"
#include "upload/storage_paths.h"

namespace meridale {
namespace {

QCoro::Task<void> loadThroughEngine(QQuickItem* context, QUrl url) {
  QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
  if (engine == nullptr || engine->networkAccessManager() == nullptr) co_return;
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
  std::unique_ptr<QNetworkReply> reply(engine->networkAccessManager()->get(request));
  co_await reply.get();
  // Thrown inside fetchUrlAndPreload, this ends the follow-up before it sets a result, even though
  // the file is already stored.
  if (reply->error() != QNetworkReply::NoError) {
    throw std::runtime_error("Cannot load the uploaded picture: " +
                             reply->errorString().toStdString());
  }
}

// Returned by reference so that setImagePreloader can replace the function in place.
CloudStorageService::ImagePreloader& imagePreloader() {
  static CloudStorageService::ImagePreloader preloader = &loadThroughEngine;
  return preloader;
}

AppLocalizations catalogueFor(const QQuickItem* context) {
  return AppLocalizations::of(context);
}

// The follow-up of an upload: the download URL, the picture loaded for its next showing.
QCoro::Task<QString> fetchUrlAndPreload(QPointer<QQuickItem> context,
                                        std::shared_ptr<StorageUploadProgress> upload,
                                        ResultCompleter& completer) {
  // The shared upload is held by value and so lives across the waits; the completer is a reference
  // that the caller must keep alive until the end.
  QCoro::Task<QUrl> fetching = upload->downloadUrl();
  const QUrl url = co_await std::move(fetching);
  // The view may have gone during the wait. The preload is then skipped, but the URL is still
  // delivered.
  if (context) {
    QCoro::Task<void> preloading = imagePreloader()(context.data(), url);
    co_await std::move(preloading);
  }
  const QString text = url.toString(QUrl::FullyEncoded);
  completer.complete(text);
  co_return text;
}

}  // namespace

void CloudStorageService::setImagePreloader(ImagePreloader preloader) {
  imagePreloader() = preloader ? std::move(preloader) : ImagePreloader(&loadThroughEngine);
}

QCoro::Task<std::optional<QString>> CloudStorageService::uploadLocallyResized(
    QQuickItem* context, QByteArray bytes, QString fileName, QString folder, QString uid) {
  // Everything that can refuse the picture runs before the first request.
  const qsizetype dot = fileName.lastIndexOf(u'.');
  // "me.JPG" gives ".JPG", is encoded as jpeg and has the stem "me". A name without a dot, or with
  // just a leading one, gets an empty extension, which fromExtension refuses.
  const QString extension = dot > 0 ? fileName.mid(dot) : QString();
  const ImageEncoding encoding = ImageEncoding::fromExtension(extension);
  const QString stem = fileName.left(dot);
  requireStorageSafeId(stem, "file name");
  requireStorageSafeFolder(folder);
  requireStorageSafeId(uid, "uid");
  FirebaseStorage* client = viewServices<UploadViewServices>("CloudStorageService").storage();
  if (client == nullptr) throw std::logic_error("No file storage client is set");
  const QByteArray resized = resizeForUpload(bytes, encoding);

  // The stored extension comes from the encoding, not from the picked name, so "me.JPG" is stored
  // as "me.jpeg".
  const std::string path = folder.toStdString() + "/" + stem.toStdString() + "." + encoding.name();
  SettableMetadata metadata{.contentType = encoding.contentType(),
                            .customMetadata = {{"uploaded_by", uid.toStdString()}}};
  auto upload = std::make_shared<StorageUploadProgress>(
      *client, client->putData(path, resized, std::move(metadata)));

  // The view can be destroyed while the bytes go up, so the follow-up holds a guarded pointer that
  // turns null.
  QPointer<QQuickItem> guard(context);
  std::function<QCoro::Task<QString>(ResultCompleter&)> onComplete =
      [guard, upload](ResultCompleter& completer) {
        return fetchUrlAndPreload(guard, upload, completer);
      };
  QCoro::Task<std::optional<QString>> showing =
      uploadDialog<QString>(context, upload, resized, std::move(onComplete));
  std::optional<QString> url = co_await std::move(showing);
  co_return url;
}

QCoro::Task<QVariant> CloudStorageService::uploadDialog(
    QQuickItem* context, std::shared_ptr<UploadProgress> task, QByteArray imageBytes,
    LoadingTaskSheetState::OnComplete onComplete) {
  // Without an engine there is no sheet to follow or stop the upload, so it is cancelled and the
  // result is an invalid QVariant.
  QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
  if (engine == nullptr) {
    TazelLogger::warning<CloudStorageService>("Upload sheet not shown: the view has no engine");
    task->cancel();
    co_return QVariant();
  }
  auto* state = new LoadingTaskSheetState(task, std::move(imageBytes), std::move(onComplete),
                                          catalogueFor(context));
  // The state has no parent yet and is handed to QML, whose garbage collector could otherwise
  // claim it.
  QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
  auto* component = new QQmlComponent(
      engine, QUrl(QStringLiteral("qrc:/qt/qml/Meridale/LoadingTaskBottomSheet.qml")), state);
  BottomSheetOptions options;
  options.barrierDismissible = false;
  options.draggable = false;
  BottomSheetRoute* route = showStupidBottomSheet(context, component, options,
                                                  {{"sheetState", QVariant::fromValue(state)}});
  // No route has taken over the state, so it is deleted here, and its child component with it. Its
  // destructor drops the subscription, so the cancel that follows no longer reaches it.
  if (route == nullptr) {
    delete state;
    task->cancel();
    co_return QVariant();
  }
  state->setParent(route);
  state->attach(route);

  // The sheet's result once it has closed; none when it goes away without closing.
  auto closed = std::make_shared<ResultCompleter>();
  // The completer is also the context object, so both connections end with it. Capturing the
  // shared pointer instead would let the connection keep its own receiver alive.
  QObject::connect(route, &BottomSheetRoute::finished, closed.get(),
                   [closed = closed.get()](const QVariant& result) { closed->complete(result); });
  // After a normal finish the result is already set and this second call changes nothing.
  QObject::connect(route, &QObject::destroyed, closed.get(),
                   [closed = closed.get()] { closed->complete(); });
  QCoro::Task<QVariant> waiting = closed->future();
  QVariant result = co_await std::move(waiting);
  co_return result;
}

}  // namespace meridale
