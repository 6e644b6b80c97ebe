#pragma once

#include <qcoro/qcoroqmltask.h>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

#include <account/account_views.h>

namespace meridale {

struct PictureFile;

// The round profile photo of the account page: shows the user's photo, replaces it from a
// picked, pasted or dropped picture, or removes it. One upload or removal at a time: while busy,
// taps, pastes and drops are all turned away.
class TazelUserAvatarState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY photoUrlChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

 public:
  explicit TazelUserAvatarState(QObject* parent = nullptr);

  QString photoUrl() const { return photoUrl_; }
  bool busy() const { return busy_; }

  Q_INVOKABLE QCoro::QmlTask pickImage(QQuickItem* context);
  Q_INVOKABLE QCoro::QmlTask pasteFromClipboard(QQuickItem* context);
  Q_INVOKABLE QCoro::QmlTask dropImage(QQuickItem* context, const QList<QUrl>& urls,
                                       const QVariantMap& data);
  Q_INVOKABLE bool allowDrop(const QList<QUrl>& urls, const QStringList& formats,
                             int supportedActions) const;
  Q_INVOKABLE QCoro::QmlTask removePhoto();

 signals:
  void photoUrlChanged();
  void busyChanged();
  // A snack bar's text.
  void message(const QString& text);
  // An error dialog's text.
  void failed(const QString& text);

 private:
  QCoro::Task<bool> upload(QQuickItem* context, std::optional<PictureFile> file);
  void setBusy(bool busy);

  QString photoUrl_;
  bool busy_ = false;
};

// The name field of the account page over the user's own entity (DisplayNameEditor).
class TazelUserDisplayNameState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
  Q_PROPERTY(bool editing READ editing NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool hasUser READ hasUser NOTIFY changed)

 public:
  explicit TazelUserDisplayNameState(QObject* parent = nullptr);

  QString text() const { return editor_->text(); }
  void setText(const QString& text);
  bool editing() const { return editor_->editing(); }
  bool loading() const { return editor_->loading(); }
  bool hasUser() const { return editor_->hasUser(); }

  Q_INVOKABLE QCoro::QmlTask finishEditing();

 signals:
  void changed();

 private:
  std::shared_ptr<DisplayNameEditor> editor_;
};

}  // namespace meridale
