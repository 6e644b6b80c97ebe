/*
 * Holds the edits of one stored entity: the form is filled from it, follows later changes in the
 * store, and is written back on save. Starting uses the entity handed over or fetches it, then
 * fills the fields and opens a single subscription. From then on a stored version replaces the
 * page's copy, except for the tags and the fields marked with touched(), which keep the user's
 * values. Contact links and uploaded pictures are written to the store at once, not on save.
 * Coroutines that use the page after a wait first check that it still exists.
 */
#include "entity/edit_entity_page_state.h"

#include <QPointer>

#include <algorithm>

#include <core/model/associations_ext.h>
#include <l10n/app_locale.h>
#include <l10n/app_localizations.h>
#include <l10n/locale_lookup.h>
#include <l10n/localization_scope.h>
#include <search/location_value.h>
#include <services/app_manager.h>
#include <shell/page_args.h>
#include <tazel_logger/tazel_logger.h>

namespace meridale {

namespace {

QString fromOptional(const std::optional<std::string>& value) {
  return value ? QString::fromStdString(*value) : QString();
}

// Puts a list in order without repeats, so that two lists can be compared as sets: "b", "a", "b"
// and "a", "b" come out equal.
std::vector<std::string> sorted(std::vector<std::string> list) {
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}

}  // namespace

EditEntityPageState::EditEntityPageState(QObject* parent) : EntityFormState(parent) {
  initState();
  watch_ = operationNotifier().addNotifier([this] {
    // startTask() and retry() look at entity_ after waiting for the load, and this is where a
    // successful load puts it. It is set before the signal so that listeners read the new entity.
    if (const auto* loaded = operation().as<SuccessOperation<Entity>>()) entity_ = loaded->data;
    emit changed();
  });
}

EditEntityPageState::~EditEntityPageState() {
  // Cancelled before the rest is torn down, so that no stored entity is delivered to a page that
  // is going away.
  subscription_.cancel();
  dispose();
}

// The store's own text is for the log: the page says it in the user's language.
QString EditEntityPageState::error() const {
  return operation().is<ErrorOperation<Entity>>() ? text("entityLoadError") : QString();
}

void EditEntityPageState::setArgs(const QVariant& args) {
  args_ = args;
  if (args.canConvert<EntityPageArgs>()) {
    const auto value = args.value<EntityPageArgs>();
    setTarget(value.id, value.entity, value.openLocationSearch);
  }
  emit argsChanged();
}

void EditEntityPageState::setTarget(std::string id, std::shared_ptr<const Entity> entity,
                                    bool openSearch) {
  id_ = std::move(id);
  openSearch_ = openSearch;
  // An entity the page already holds wins over the one passed in.
  if (entity && !entity_) entity_ = *entity;
  emit argsChanged();
}

bool EditEntityPageState::openLocationSearch() const {
  return openSearch_;
}

QVariant EditEntityPageState::location() const {
  if (!location_) return {};
  return QVariant::fromValue(LocationValue(location_));
}

QString EditEntityPageState::contactName() const {
  return contactLink_ ? QString::fromStdString(contactLink_->name()) : QString();
}

QString EditEntityPageState::contactPhotoUrl() const {
  return contactLink_ ? fromOptional(contactLink_->photoUrl()) : QString();
}

QString EditEntityPageState::systemTitle() const {
  if (!entity_) return {};
  QString name = fromOptional(entity_->displayName());
  if (name.isEmpty() && entity_->userLocation())
    name = QString::fromStdString(entity_->userLocation()->name());
  const AppLocalizations& t = AppLocalizations::of(this);
  return t.entityEditSystemTitle(name);
}

QCoro::QmlTask EditEntityPageState::start() {
  return startTask();
}

// An entity handed over skips the load. When a load fails, entity_ stays empty, so neither the
// fields nor the subscription are set up; retry() goes through the same steps again.
QCoro::Task<void> EditEntityPageState::startTask() {
  QPointer<EditEntityPageState> self(this);
  effects().screenView("EditEntityPage", "Edit Entity");
  if (!entity_) {
    QCoro::Task<void> fetching = loadUnlessLoading(false);
    co_await std::move(fetching);
    if (!self) co_return;
  }
  if (entity_) {
    initializeFields(*entity_);
    ready();
  }
}

QCoro::QmlTask EditEntityPageState::retry() {
  // The page is passed as a parameter and not captured: the lambda object is gone once this
  // statement ends, whereas a parameter is kept in the coroutine's own frame across the wait.
  return [](QPointer<EditEntityPageState> self) -> QCoro::Task<void> {
    QCoro::Task<void> fetching = self->loadUnlessLoading(false);
    co_await std::move(fetching);
    if (!self || !self->entity_) co_return;
    self->initializeFields(*self->entity_);
    self->ready();
  }(this);
}

QCoro::Task<Entity> EditEntityPageState::fetch() {
  auto manager = store();
  if (!manager) throw std::runtime_error("No store.");
  QCoro::Task<Entity> loading = manager->getEntityById(id_);
  co_return co_await std::move(loading);
}

// Fills the form and records the entity in stored_, the version that a save compares against.
// Nothing here calls touched(), so filling the fields does not count as an edit by the user.
void EditEntityPageState::initializeFields(const Entity& entity) {
  stored_ = entity;
  nameText_ = fromOptional(entity.getNameForSource(entity.nameSource()));
  tags_.clear();
  for (const auto& tag : storedTags(entity.id())) tags_.push_back(QString::fromStdString(tag));
  photoSource_ = entity.photoSource();
  nameSource_ = entity.nameSource();
  contactLink_ = findTyped<ContactLink>(entity.associations());
  location_ = entity.userLocation();
  emit changed();
}

// Needs entity_ to be set, since its id names what to follow. Repeated calls keep the first
// subscription, and the flag is set only once a store is there, so a call without one can be
// repeated later.
void EditEntityPageState::ready() {
  if (subscribed_) return;
  auto manager = store();
  if (!manager) return;
  subscribed_ = true;
  QPointer<EditEntityPageState> self(this);
  subscription_ = manager->streamEntityById(entity_->id(), [self](const Entity& entity) {
    if (self) self->onStoredEntity(entity);
  });
}

// The stored entity moves on (another device, or the page's own picture or contact write):
// the page follows it, but what the user has touched stays as the user left it.
void EditEntityPageState::onStoredEntity(const Entity& entity) {
  // Everything the user may have changed is copied first, because initializeFields() below
  // overwrites all of it.
  const std::optional<Entity> previous = entity_;
  const QString name = nameText_;
  const QStringList tags = tags_;
  const PhotoSource photoSource = photoSource_;
  const NameSource nameSource = nameSource_;
  const LocationModelPtr location = location_;
  entity_ = entity;
  // Icon and colour have no field of their own but live in entity_, so touched ones are carried
  // over from the previous version. If the user picked another colour while the entity was renamed
  // elsewhere, the result has the new name and the picked colour.
  if (previous && (wasTouched("iconKey") || wasTouched("colorKey"))) {
    Entity::Changes changes;
    if (wasTouched("iconKey")) {
      changes.iconKey = previous->iconKey();
      changes.forceIconKey = true;
    }
    if (wasTouched("colorKey")) {
      changes.colorKey = previous->colorKey();
      changes.forceColorKey = true;
    }
    entity_ = entity_->copyWith(changes);
  }
  // Takes the entity as stored, not the merged entity_: stored_ must hold what the store has, or a
  // save would no longer see the picked icon or colour as a change.
  initializeFields(entity);
  if (wasTouched("name")) nameText_ = name;
  // The tags are read from the account once, when the page starts.
  tags_ = tags;
  if (wasTouched("photoSource")) photoSource_ = photoSource;
  if (wasTouched("nameSource")) nameSource_ = nameSource;
  if (wasTouched("location")) location_ = location;
  emit changed();
}

std::vector<std::string> EditEntityPageState::storedTags(const std::string& id) const {
  auto manager = store();
  if (!manager) return {};
  const auto account = manager->account();
  if (!account) return {};
  const auto* tags = account->tags().find(id);
  return tags ? *tags : std::vector<std::string>{};
}

void EditEntityPageState::setLocation(const QVariant& location) {
  if (location.canConvert<LocationValue>())
    setLocationModel(location.value<LocationValue>().model());
}

void EditEntityPageState::setLocationModel(LocationModelPtr location) {
  // Closing the search without a choice neither clears the location nor marks it as touched.
  if (!location) return;
  location_ = std::move(location);
  touched("location");
  emit changed();
}

void EditEntityPageState::applyNameSource(const QString& source) {
  const auto value = nameSourceFromName(source);
  if (!value || !entity_) return;
  // The text is replaced only when the source really changes, so choosing the current source again
  // keeps what the user has typed.
  if (*value != nameSource_) setNameTextValue(fromOptional(entity_->getNameForSource(*value)));
  nameSource_ = *value;
  touched("name");
  touched("nameSource");
  emit changed();
}

QCoro::QmlTask EditEntityPageState::save() {
  return saveTask();
}

QCoro::Task<bool> EditEntityPageState::saveTask() {
  if (saving_) co_return false;
  QPointer<EditEntityPageState> self(this);
  saving_ = true;
  emit savingChanged();
  bool saved = false;
  try {
    if (!entity_) throw std::runtime_error("No entity to save.");
    auto manager = store();
    if (!manager) throw std::runtime_error("No store.");
    std::optional<std::string> name = nameText_.trimmed().toStdString();
    // The trimmed text is compared with what the source gives. If that is "Home", then " Home "
    // keeps the source and passes no name, while "Home 2" is passed as a name with the source
    // custom.
    if (nameSource_ != NameSource::custom && name == entity_->getNameForSource(nameSource_)) {
      name = std::nullopt;
    } else {
      nameSource_ = NameSource::custom;
    }
    // An entity without a name keeps none while the user leaves the field alone (an empty
    // text would be stored as a name of its own).
    if (!wasTouched("name") && !entity_->name() && name && name->empty()) name = std::nullopt;
    Entity::Changes changes;
    changes.userLocation = location_ ? location_ : entity_->userLocation();
    if (name) {
      changes.name = name;
      changes.forceName = true;
    }
    changes.photoSource = photoSource_;
    changes.nameSource = nameSource_;
    const Entity entity = entity_->copyWith(changes);
    // A tag typed but not confirmed with Enter is saved too.
    takePendingTag();
    // The tags are written only when the user changed them: the page's copy was read when it
    // opened, and writing it back untouched would drop a tag another device added meanwhile.
    std::optional<std::vector<std::string>> tagsToWrite;
    // Read only after takePendingTag(), so that a tag still in the field is part of the list.
    const std::vector<std::string> tags = tagList();
    const auto account = manager->account();
    const auto* stored = account ? account->tags().find(entity.id()) : nullptr;
    // Order and repeats do not count, so taking a tag off and adding it again writes nothing.
    // Without a stored list, touched tags are written in any case.
    if (wasTouched("tags") && (stored == nullptr || sorted(*stored) != sorted(tags)))
      tagsToWrite = tags;
    // Copied before the wait: the subscription may deliver the saved version during the write and
    // replace stored_, and the comparisons below would then find no change.
    const Entity before = stored_.value_or(*entity_);
    QCoro::Task<EntitySaveResult> saving = manager->saveEntityThenTags(entity, tagsToWrite);
    const EntitySaveResult result = co_await std::move(saving);
    if (!self) co_return false;
    switch (result) {
      case EntitySaveResult::tagsFailed:
        emit message(text("entityEditTagsSaveError"));
        break;
      case EntitySaveResult::entityFailed:
        emit message(text("entityEditSaveError"));
        break;
      case EntitySaveResult::saved: {
        std::optional<std::string> locationType;
        const auto& newLocation = entity.userLocation();
        const auto& oldLocation = before.userLocation();
        // The type is reported only when it is new: moving from one location to another of the
        // same type leaves it empty.
        if (newLocation && (!oldLocation || newLocation->type() != oldLocation->type()))
          locationType = newLocation->type();
        effects().entityEdited(locationType, entity.iconKey() != before.iconKey(),
                               entity.colorKey() != before.colorKey(), name != before.name());
        effects().recordEvent("event_entity_edited");
        QCoro::Task<void> widget = effects().updateHomeWidget("Entity Edited");
        co_await std::move(widget);
        saved = true;
        break;
      }
    }
  } catch (const std::exception& error) {
    TazelLogger::error("Failed to save entity edits", {.error = LogError::of(error)});
    if (self) emit self->message(self->text("entityEditSaveErrorShort"));
  }
  // This also covers the wait for the home widget, during which the page may have been destroyed.
  if (!self) co_return false;
  saving_ = false;
  emit savingChanged();
  emit changed();
  co_return saved;
}

// Writes the entity with the link put in, or taken out when the link is null, without waiting for
// save(). The page shows the new link only after the store has accepted it.
QCoro::Task<bool> EditEntityPageState::changeContact(std::shared_ptr<const ContactLink> link) {
  if (!entity_) co_return false;
  QPointer<EditEntityPageState> self(this);
  Associations associations = entity_->associations();
  if (link) {
    replaceOrAddTyped<ContactLink>(associations, link);
  } else {
    removeTyped<ContactLink>(associations);
  }
  Entity::Changes changes;
  changes.associations = associations;
  // Stays false when an exception is caught, so a thrown error and a refused write share the
  // handling below.
  bool written = false;
  try {
    auto manager = store();
    if (!manager) throw std::runtime_error("No store.");
    QCoro::Task<bool> writing = manager->updateEntity(entity_->copyWith(changes));
    written = co_await std::move(writing);
  } catch (const std::exception& error) {
    qWarning("Linking the contact failed: %s", error.what());
  }
  if (!self) co_return false;
  if (!written) {
    emit message(text("entityLinkContactError"));
    contactLink_ = nullptr;
    emit changed();
    co_return false;
  }
  contactLink_ = link;
  effects().contactLinked(link != nullptr);
  emit changed();
  co_return true;
}

QCoro::QmlTask EditEntityPageState::unlinkContact() {
  return changeContact(nullptr);
}

// Only sets the form; save() writes it. The marks matter because linking the contact has already
// written the entity, and the stored version coming back would otherwise reset the name and
// picture source chosen here.
void EditEntityPageState::applyContactImport(bool setName, bool setPhoto) {
  if (!entity_) return;
  photoSource_ = setPhoto ? PhotoSource::contact : entity_->photoSource();
  touched("photoSource");
  if (setName && contactLink_) {
    nameSource_ = NameSource::contact;
    nameText_ = QString::fromStdString(contactLink_->name());
    touched("nameSource");
    touched("name");
  }
  emit changed();
}

QCoro::Task<void> EditEntityPageState::takeUploadedPicture(QString url) {
  if (!entity_) throw std::runtime_error("No entity.");
  QPointer<EditEntityPageState> self(this);
  Entity::Changes changes;
  changes.photoUrl = url.toStdString();
  changes.photoSource = PhotoSource::custom;
  // A separate copy, so that entity_ keeps the old picture if the write fails.
  const Entity entity = entity_->copyWith(changes);
  auto manager = store();
  if (!manager) throw std::runtime_error("No store.");
  // Waits for the server's answer: the upload needed the network anyway, and a refused write
  // would otherwise be reported as a new picture that the entity does not hold.
  QCoro::Task<bool> writing = manager->updateEntity(entity, true);
  const bool written = co_await std::move(writing);
  // Failures are thrown for the caller to handle. This one uses no member of the page, so it can
  // come before the check that the page still exists.
  if (!written) throw std::runtime_error("The entity with its new picture was not saved.");
  if (!self) co_return;
  entity_ = entity;
  photoSource_ = PhotoSource::custom;
  // Marked so that a stored version arriving later does not set the source back.
  touched("photoSource");
  emit changed();
  effects().entityPictureChanged();
}

}  // namespace meridale
