/*
 * Drives a page of two steps: a location is chosen first, then the entity made from it is
 * completed and saved. The first successful next() creates the entity; later ones only swap its
 * location, so stepping back and forth does not draw a new icon and colour. Saving works on a
 * copy, which becomes the page's entity once the store has taken it, even if the tags failed. The
 * page may be destroyed during a save, so the coroutine checks a guarded pointer after waiting.
 */
#include "entity/add_entity_page_state.h"

#include <QPointer>
#include <QRandomGenerator>

#include <search/location_value.h>
#include <services/app_manager.h>
#include <services/qml_values.h>
#include <tazel_logger/tazel_logger.h>

#include "entity/entity_looks.h"

namespace meridale {

namespace {

// A draw given by the page's owner, else one from the system's random source.
class DrawRandom final : public RandomSource {
 public:
  explicit DrawRandom(const AddEntityPageState::Draw& draw) : draw_(draw) {}
  int nextInt(int max) override {
    // The system's draw lies between 0 and max - 1, so a max of 8 gives 0 to 7.
    return draw_ ? draw_(max) : static_cast<int>(QRandomGenerator::global()->bounded(max));
  }

 private:
  // Held by reference, so this object must not outlive the draw it was made from; next() keeps it
  // only for the length of the call.
  const AddEntityPageState::Draw& draw_;
};

QVariant jsonToVariant(const Json& json) {
  return qmlFromJson(json).toMap();
}

}  // namespace

AddEntityPageState::AddEntityPageState(QObject* parent) : EntityFormState(parent) {}

void AddEntityPageState::setRandomDraws(Draw icon, Draw color) {
  iconDraw_ = std::move(icon);
  colorDraw_ = std::move(color);
}

QVariant AddEntityPageState::location() const {
  if (!location_) return {};
  return QVariant::fromValue(LocationValue(location_));
}

void AddEntityPageState::setPagerMoving(bool moving) {
  if (pagerMoving_ == moving) return;
  pagerMoving_ = moving;
  emit pageChanged();
}

// Builds a temporary entity that shows the chosen location before next() has made the real one. It
// borrows the account id as its own id, or an empty one when there is no account id.
QVariant AddEntityPageState::previewEntity() const {
  if (!location_) return {};
  const std::string id = accountId().value_or("");
  OrderedSet<std::string> users;
  users.insert(id);
  Roles roles;
  roles.set(id, Role::admin);
  Entity::Fields fields;
  fields.id = id;
  fields.userLocation = location_;
  const Entity preview(Privacy{id, std::move(users), std::move(roles), {}, false, {}},
                       std::move(fields));
  return jsonToVariant(preview.toJson());
}

void AddEntityPageState::started() {
  effects().screenView("AddEntityPage", "Add Entity");
  effects().locationPreviewed();
}

void AddEntityPageState::setLocation(const QVariant& location) {
  setLocationModel(location.canConvert<LocationValue>() ? location.value<LocationValue>().model()
                                                        : nullptr);
}

void AddEntityPageState::setLocationModel(LocationModelPtr location) {
  openSearch_ = false;
  // Leaving the search without a choice keeps the location chosen before.
  if (location) location_ = std::move(location);
  emit changed();
}

bool AddEntityPageState::next() {
  if (!location_) return false;
  if (entity_) {
    Entity::Changes changes;
    changes.userLocation = location_;
    entity_ = entity_->copyWith(changes);
  } else {
    const auto id = accountId();
    if (!id) return false;
    // Two sources, one for each draw.
    DrawRandom icon(iconDraw_);
    DrawRandom color(colorDraw_);
    entity_ = makeNewEntity(*id, location_, icon, color);
  }
  emit changed();
  // The entity is announced before the page turns, so the second step already finds it.
  page_ = 1;
  emit pageChanged();
  return true;
}

// A press while the pager moves is swallowed. Without that, a quick double press on the second
// step would set the page to 0 and then, still in the same movement, return Leave.
int AddEntityPageState::back() {
  if (pagerMoving_) return Ignored;
  if (page_ != 0) {
    page_ = 0;
    emit pageChanged();
    return SteppedBack;
  }
  return Leave;
}

QCoro::QmlTask AddEntityPageState::save() {
  return saveTask();
}

QCoro::Task<bool> AddEntityPageState::saveTask() {
  if (saving_) co_return false;
  QPointer<AddEntityPageState> self(this);
  saving_ = true;
  emit savingChanged();
  bool saved = false;
  try {
    if (!entity_) throw std::runtime_error("No entity to save.");
    std::optional<std::string> name;
    const QString trimmed = nameText_.trimmed();
    if (!trimmed.isEmpty()) name = trimmed.toStdString();
    if (nameSource_ != NameSource::custom) {
      // A text equal to what the source gives is not stored as a name. If the source gives "Home",
      // the text "Home" keeps the source and leaves the name empty, while "Home 2" is stored and
      // turns the source into custom.
      if (name == entity_->getNameForSource(nameSource_)) {
        name = std::nullopt;
      } else {
        nameSource_ = NameSource::custom;
      }
    }
    Entity::Changes changes;
    changes.name = name;
    changes.forceName = true;
    changes.photoSource = photoSource_;
    changes.nameSource = nameSource_;
    Entity entity = entity_->copyWith(changes);
    // A tag typed but not confirmed with Enter is saved too.
    takePendingTag();
    std::vector<std::string> tags = tagList();
    std::optional<std::vector<std::string>> tagsToWrite;
    if (!tags.empty()) tagsToWrite = tags;
    auto manager = store();
    if (!manager) throw std::runtime_error("No store.");
    QCoro::Task<EntitySaveResult> saving = manager->saveEntityThenTags(entity, tagsToWrite);
    const EntitySaveResult result = co_await std::move(saving);
    if (!self) co_return false;
    switch (result) {
      case EntitySaveResult::tagsFailed:
        // Only the tags failed here, so the stored entity is kept as the base for another try,
        // although the result stays false.
        entity_ = entity;
        emit message(text("entityAddTagsSaveError"));
        break;
      case EntitySaveResult::entityFailed:
        emit message(text("entityAddSaveError"));
        break;
      case EntitySaveResult::saved: {
        entity_ = entity;
        const LocationModelPtr& location = entity.userLocation();
        effects().entityAdded(location ? location->type() : std::string(),
                              entity.iconKey().has_value(), entity.colorKey().has_value(),
                              name.has_value() && !name->empty());
        effects().recordEvent("event_entity_added");
        QCoro::Task<void> widget = effects().updateHomeWidget("Entity Added");
        co_await std::move(widget);
        saved = true;
        break;
      }
    }
  } catch (const std::exception& error) {
    TazelLogger::error("Failed to add entity", {.error = LogError::of(error)});
    if (self) emit self->message(self->text("entityAddSaveError"));
  }
  if (!self) co_return false;
  saving_ = false;
  emit savingChanged();
  emit changed();
  co_return saved;
}

QCoro::Task<void> AddEntityPageState::takeUploadedPicture(QString url) {
  if (!entity_) co_return;
  Entity::Changes changes;
  changes.photoUrl = url.toStdString();
  changes.photoSource = PhotoSource::custom;
  entity_ = entity_->copyWith(changes);
  // save() writes photoSource_ over the entity's own source, so both must be set or the new
  // picture would not be the chosen one.
  photoSource_ = PhotoSource::custom;
  emit changed();
  effects().entityPictureChanged();
}

}  // namespace meridale
