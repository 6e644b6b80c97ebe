#pragma once

#include <QPropertyNotifier>
#include <QVariant>

#include <set>
#include <string>

#include <operations/async_operation_mixin.h>
#include <services/cloud_documents.h>

#include "entity/entity_form_state.h"

namespace meridale {

// The edit page: loads the entity by id when the route brought none, fills the fields from it,
// follows the stored entity while shown, writes pictures and contact links at once and the rest
// on Save (with the tags only when they changed). What the user has touched survives the stored
// entity's updates, the page's own writes echoing back included.
class EditEntityPageState : public EntityFormState, public AsyncOperationMixin<Entity> {
  Q_OBJECT
  // The route's EntityPageArgs.
  Q_PROPERTY(QVariant args READ args WRITE setArgs NOTIFY argsChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(bool openLocationSearch READ openLocationSearch NOTIFY argsChanged)
  // The location field's value (LocationValue), or undefined.
  Q_PROPERTY(QVariant location READ location NOTIFY changed)
  Q_PROPERTY(bool hasContactLink READ hasContactLink NOTIFY changed)
  Q_PROPERTY(QString contactName READ contactName NOTIFY changed)
  Q_PROPERTY(QString contactPhotoUrl READ contactPhotoUrl NOTIFY changed)
  // "Edit <name>" for the window title.
  Q_PROPERTY(QString systemTitle READ systemTitle NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

 public:
  explicit EditEntityPageState(QObject* parent = nullptr);
  ~EditEntityPageState() override;

  QVariant args() const { return args_; }
  void setArgs(const QVariant& args);
  bool loading() const { return operation().isLoading(); }
  QString error() const;
  bool openLocationSearch() const;
  QVariant location() const;
  bool hasContactLink() const { return contactLink_ != nullptr; }
  QString contactName() const;
  QString contactPhotoUrl() const;
  QString systemTitle() const;
  bool saving() const { return saving_; }

  // The id and entity the page edits (the route's arguments, for C++ callers and tests).
  void setTarget(std::string id, std::shared_ptr<const Entity> entity, bool openSearch = false);

  // The screen view, then the load (when needed), the fields and the subscription.
  Q_INVOKABLE QCoro::QmlTask start();
  QCoro::Task<void> startTask();
  // The error view's retry.
  Q_INVOKABLE QCoro::QmlTask retry();
  Q_INVOKABLE void setLocation(const QVariant& location);
  void setLocationModel(LocationModelPtr location);
  // Answers true when saved (the page then returns).
  Q_INVOKABLE QCoro::QmlTask save();
  QCoro::Task<bool> saveTask();
  // Writes the entity with the contact link replaced, or removed for none; true when written.
  QCoro::Task<bool> changeContact(std::shared_ptr<const ContactLink> link);
  Q_INVOKABLE QCoro::QmlTask unlinkContact();
  // The contact import sheet's answer.
  Q_INVOKABLE void applyContactImport(bool setName, bool setPhoto);
  // The name options sheet's answer: the field takes the new source's name.
  Q_INVOKABLE void applyNameSource(const QString& source);

  const std::optional<Entity>& storedEntity() const { return stored_; }

  // The load of an entity the route did not bring, started by `start` and `retry`.
  QCoro::Task<Entity> fetch() override;
  bool loadOnInit() const override { return false; }

 signals:
  void argsChanged();
  void savingChanged();

 protected:
  QCoro::Task<void> takeUploadedPicture(QString url) override;
  void touched(const char* field) override { touched_.insert(field); }

 private:
  void initializeFields(const Entity& entity);
  void ready();
  void onStoredEntity(const Entity& entity);
  std::vector<std::string> storedTags(const std::string& id) const;
  bool wasTouched(const char* field) const { return touched_.count(field) > 0; }

  QVariant args_;
  std::string id_;
  bool openSearch_ = false;
  QPropertyNotifier watch_;
  bool saving_ = false;
  std::optional<Entity> stored_;
  LocationModelPtr location_;
  std::shared_ptr<const ContactLink> contactLink_;
  std::set<std::string> touched_;
  cloud::CloudSubscription subscription_;
  bool subscribed_ = false;
};

}  // namespace meridale
