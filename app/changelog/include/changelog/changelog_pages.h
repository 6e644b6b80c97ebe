#pragma once

#include <qcoro/qcoroqmltask.h>
#include <QObject>
#include <QPointer>
#include <QPropertyNotifier>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <core/model/changelog.h>
#include <operations/async_operation_mixin.h>
#include <operations/stream_operation_mixin.h>
#include <records/clock.h>

#include "changelog/changelog_store.h"

namespace meridale {

// What the changelog pages report outside themselves: the screen views. The default posts the
// usage statistic; tests record.
struct ChangelogPageEffects {
  std::function<void(std::string screenClass, std::string screenName)> screenView;

  static const ChangelogPageEffects& current();
  static void setCurrent(ChangelogPageEffects effects);
};

// The changelog list ("/settings/changelogs"): every note of the cloud, newest first, following
// the collection while shown. `status` is "loading", "error", "empty" or "list".
class ChangelogsPageState : public QObject, public StreamOperationMixin<ChangelogList> {
  Q_OBJECT
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  // {version, title ("v2.1.0"), date (medium date)} per note.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

 public:
  explicit ChangelogsPageState(QObject* parent = nullptr);
  ~ChangelogsPageState() override;

  void setStore(std::shared_ptr<ChangelogStore> store) { store_ = std::move(store); }

  QString status() const;
  QString error() const;
  QVariantList rows() const;
  QVariantMap texts() const { return texts_; }

  // The screen view, then the listener (queued, as the mixin starts it).
  Q_INVOKABLE void start();
  Q_INVOKABLE void stop();

  Stream<ChangelogList>& stream() override;

 signals:
  void changed();
  void textsChanged();

 private:
  void loadTexts();

  std::shared_ptr<ChangelogStore> store_;
  std::unique_ptr<Stream<ChangelogList>> stream_;
  QPropertyNotifier watch_;
  QVariantMap texts_;
  bool started_ = false;
};

// One note in full ("/settings/changelogs/:version"). `status` is "loading", "error" or "shown".
class ChangelogDetailState : public QObject,
                             public AsyncOperationMixin<std::shared_ptr<const Changelog>> {
  Q_OBJECT
  // The route's ChangelogPageArgs.
  Q_PROPERTY(QVariant args READ args WRITE setArgs NOTIFY argsChanged)
  Q_PROPERTY(QString version READ version NOTIFY argsChanged)
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(QString body READ body NOTIFY changed)

 public:
  explicit ChangelogDetailState(QObject* parent = nullptr);
  ~ChangelogDetailState() override;

  void setStore(std::shared_ptr<ChangelogStore> store) { store_ = std::move(store); }

  QVariant args() const { return args_; }
  void setArgs(const QVariant& args);
  QString version() const { return QString::fromStdString(version_); }
  QString title() const;
  QString status() const;
  QString error() const;
  QString body() const;

  Q_INVOKABLE void start();
  // The error view's retry: loads again without the previous note.
  Q_INVOKABLE void retry();
  Q_INVOKABLE void stop();

  QCoro::Task<std::shared_ptr<const Changelog>> fetch() override;
  bool loadOnInit() const override { return true; }

 signals:
  void argsChanged();
  void changed();
  void textsChanged();

 private:
  std::shared_ptr<ChangelogStore> store_;
  QVariant args_;
  std::string version_;
  QPropertyNotifier watch_;
  bool started_ = false;
};

// The changelog editor ("/settings/create-changelog", ".../:version/edit"): loads the note to
// edit, checks the version, and writes the whole document under the trimmed version. A failed
// publish keeps what was typed: its retry goes back to the form. The load is the page's
// operation (no note to load is a success with none); the publish is the one action it runs.
class ChangelogEditState : public QObject,
                           public AsyncOperationMixin<std::shared_ptr<const Changelog>> {
  Q_OBJECT
  Q_PROPERTY(QVariant args READ args WRITE setArgs NOTIFY argsChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  // Whether a stored note was loaded (the titles say "edit").
  Q_PROPERTY(bool editing READ editing NOTIFY changed)
  Q_PROPERTY(QString versionText READ versionText WRITE setVersionText NOTIFY textChanged)
  Q_PROPERTY(QString bodyText READ bodyText WRITE setBodyText NOTIFY textChanged)
  Q_PROPERTY(QString versionError READ versionError NOTIFY changed)
  Q_PROPERTY(QString systemTitle READ systemTitle NOTIFY changed)
  Q_PROPERTY(QString barTitle READ barTitle NOTIFY changed)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

 public:
  explicit ChangelogEditState(QObject* parent = nullptr);
  ~ChangelogEditState() override;

  void setStore(std::shared_ptr<ChangelogStore> store) { store_ = std::move(store); }
  void setClock(const Clock* clock) { clock_ = clock; }

  QVariant args() const { return args_; }
  void setArgs(const QVariant& args);
  bool loading() const { return operation().isLoading() || publishing_; }
  QString error() const;
  bool editing() const { return loaded_.has_value(); }
  QString versionText() const { return versionText_; }
  void setVersionText(const QString& text);
  QString bodyText() const { return bodyText_; }
  void setBodyText(const QString& text);
  QString versionError() const { return versionError_; }
  QString systemTitle() const;
  QString barTitle() const;
  QVariantMap texts() const { return texts_; }

  // The version field's check: "" when the version can be published, else its message.
  Q_INVOKABLE QString validateVersion(const QString& text) const;

  // The first load, also the retry after a failed load.
  Q_INVOKABLE QCoro::QmlTask init();
  QCoro::Task<void> initTask();
  // Checks the version and writes the note; answers true once it is stored.
  Q_INVOKABLE QCoro::QmlTask publishChangelog();
  QCoro::Task<bool> publishTask();
  // The error view's retry: after a failed publish back to the form with the typed texts,
  // after a failed load the load again.
  Q_INVOKABLE void retry();

  QCoro::Task<std::shared_ptr<const Changelog>> fetch() override;
  bool loadOnInit() const override { return false; }

 signals:
  void argsChanged();
  void changed();
  void textChanged();
  // The note is stored: the page closes.
  void published();

 private:
  std::shared_ptr<ChangelogStore> store() const;

  std::shared_ptr<ChangelogStore> store_;
  const Clock* clock_ = &Clock::system();
  QVariant args_;
  std::optional<std::string> version_;
  QPropertyNotifier watch_;
  bool publishing_ = false;
  bool publishFailed_ = false;
  std::optional<Changelog> loaded_;
  QString versionText_;
  QString bodyText_;
  QString versionError_;
  QVariantMap texts_;
};

}  // namespace meridale
