/*
 * Keeps the working copy of an entity while a form edits it and offers it to QML as strings,
 * colours and variants. Edits made through setters such as setTags() or setNameText() go to a
 * matching Value setter, which emits changed() on a real difference, and are then reported through
 * touched(). Pictures come in by picking, pasting or dropping; these paths produce a PictureFile
 * and meet in uploadAvatar(), which gives the bytes to uploader_ and the resulting URL to
 * takeUploadedPicture(). The coroutines hold the form through a QPointer, because it can be
 * destroyed while they are suspended.
 */
#include "entity/entity_form_state.h"

#include <services/text_bounds.h>

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <l10n/app_locale.h>
#include <l10n/app_localizations.h>
#include <l10n/locale_lookup.h>
#include <l10n/localization_scope.h>
#include <services/app_manager.h>
#include <services/app_manager_object.h>
#include <services/qml_values.h>
#include <tazel_logger/tazel_logger.h>
#include <themes/entity_flavors.h>
#include <upload/storage_paths.h>

#include "entity/entity_looks.h"
#include "entity/image_picker.h"
#include "entity/tag_chips.h"

namespace meridale {

namespace {

// An absent value becomes an empty QString. toOptional() goes the other way and turns an empty
// string into nullopt, so an empty string and no value are the same thing to the form.
QString fromOptional(const std::optional<std::string>& value) {
  return value ? QString::fromStdString(*value) : QString();
}

std::optional<std::string> toOptional(const QString& value) {
  if (value.isEmpty()) return std::nullopt;
  return value.toStdString();
}

}  // namespace

// When the table has no value for the name, setPhotoSource() leaves the state alone and reports no
// touch.
std::optional<PhotoSource> photoSourceFromName(const QString& name) {
  return photoSourceCodes().parse(name.toStdString());
}

std::optional<NameSource> nameSourceFromName(const QString& name) {
  return nameSourceCodes().parse(name.toStdString());
}

EntityFormState::EntityFormState(QObject* parent) : QObject(parent) {}

// Read once the state hangs under its view, which finds the language above it.
QVariantMap EntityFormState::texts() const {
  // An empty map means the texts were not loaded yet. loadTexts() leaves it filled, so later reads
  // return the cached map; the cast is there because this getter is const but fills the cache.
  if (texts_.isEmpty()) const_cast<EntityFormState*>(this)->loadTexts();
  return texts_;
}

EntityFormState::~EntityFormState() = default;

void EntityFormState::loadTexts() {
  const AppLocalizations& t = AppLocalizations::of(this);
  // Keys repeat the names of their getters, apart from the last two. nameLimit carries the number
  // itself, and nameLimitReached is a sentence built from the same constant, so the limit and its
  // message agree.
  texts_ = QVariantMap{
      {"entityAddSystemTitle", t.entityAddSystemTitle()},
      {"entityEditTitle", t.entityEditTitle()},
      {"entityLocationLabel", t.entityLocationLabel()},
      {"entityPictureLabel", t.entityPictureLabel()},
      {"entityIconLabel", t.entityIconLabel()},
      {"entityColorLabel", t.entityColorLabel()},
      {"entityTagsLabel", t.entityTagsLabel()},
      {"entitySaveButton", t.entitySaveButton()},
      {"entityNameHint", t.entityNameHint()},
      {"entityPasteAction", t.entityPasteAction()},
      {"entityUploadAction", t.entityUploadAction()},
      {"entityLoadError", t.entityLoadError()},
      {"entityLinkingContact", t.entityLinkingContact()},
      {"homeSortName", t.homeSortName()},
      {"homeSystemTitle", t.homeSystemTitle()},
      {"onboardingNextAction", t.onboardingNextAction()},
      {"entityUiPickImageError", t.entityUiPickImageError()},
      {"servicesUiError", t.servicesUiError()},
      {"servicesUiDismiss", t.servicesUiDismiss()},
      {"entityAddSaveError", t.entityAddSaveError()},
      {"entityAddTagsSaveError", t.entityAddTagsSaveError()},
      {"entityEditSaveError", t.entityEditSaveError()},
      {"entityEditSaveErrorShort", t.entityEditSaveErrorShort()},
      {"entityEditTagsSaveError", t.entityEditTagsSaveError()},
      {"entityLinkContactError", t.entityLinkContactError()},
      {"entityUiUploadImageError", t.entityUiUploadImageError()},
      {"entityUiTagHint", t.entityUiTagHint()},
      {"entityUiNameOptions", t.entityUiNameOptions()},
      {"entityUiNameOptionsDescription", t.entityUiNameOptionsDescription()},
      {"entityUiNameTypeYourOwn", t.entityUiNameTypeYourOwn()},
      {"entityUiNameUnknown", t.entityUiNameUnknown()},
      {"entityUiPhotoOptions", t.entityUiPhotoOptions()},
      {"entityUiPhotoOptionsDescription", t.entityUiPhotoOptionsDescription()},
      {"entityUiPhotoUploaded", t.entityUiPhotoUploaded()},
      {"entityUiPickImage", t.entityUiPickImage()},
      {"entityUiSourceContact", t.entityUiSourceContact()},
      {"entityUiDropImageToUpload", t.entityUiDropImageToUpload()},
      {"servicesUiContactImported", t.servicesUiContactImported()},
      {"shellContactDefaultsDescription", t.shellContactDefaultsDescription()},
      {"servicesUiAvatar", t.servicesUiAvatar()},
      {"servicesUiContinue", t.servicesUiContinue()},
      {"servicesUiSetAsDefaults", t.servicesUiSetAsDefaults()},
      {"entityUiAssociationsTitle", t.entityUiAssociationsTitle()},
      {"entityUiAssociationsDescription", t.entityUiAssociationsDescription()},
      {"entityUiContactLabel", t.entityUiContactLabel()},
      {"entityUiImportFromContacts", t.entityUiImportFromContacts()},
      {"entityUiContactsUnavailable", t.entityUiContactsUnavailable()},
      {"entityUiUnlinkContactTooltip", t.entityUiUnlinkContactTooltip()},
      {"authClipboardImageMissing", t.authClipboardImageMissing()},
      {"nameLimit", text_bounds::kName},
      {"nameLimitReached", t.commonTextLimitReached(QString::number(text_bounds::kName))},
  };
}

// A store set on this object wins over the application-wide one. The result can be null, which
// accountId() checks for.
std::shared_ptr<AppManager> EntityFormState::store() const {
  if (store_) return store_;
  return AppManagerObject::instance()->store();
}

// Effects set on this object take precedence over the shared instance. The reference does not own
// its target, so use it at once instead of keeping it across a call to
// EntityPageEffects::setInstance().
EntityPageEffects& EntityFormState::effects() const {
  return effects_ ? *effects_ : *EntityPageEffects::instance();
}

// Without an entity this is an invalid QVariant, not an empty map, so QML can tell the two apart.
QVariant EntityFormState::entityMap() const {
  if (!entity_) return {};
  return qmlFromJson(entity_->toJson()).toMap();
}

QString EntityFormState::entityId() const {
  return entity_ ? QString::fromStdString(entity_->id()) : QString();
}

QString EntityFormState::photoSource() const {
  return QString::fromLatin1(photoSourceCodes().name(photoSource_));
}

// An unknown name is ignored. A known one is reported through touched() even when it equals the
// current source, because the early return in setPhotoSourceValue() skips just the changed()
// signal.
void EntityFormState::setPhotoSource(const QString& source) {
  if (auto value = photoSourceFromName(source)) {
    setPhotoSourceValue(*value);
    touched("photoSource");
  }
}

QString EntityFormState::nameSource() const {
  return QString::fromLatin1(nameSourceCodes().name(nameSource_));
}

void EntityFormState::setNameSource(const QString& source) {
  if (auto value = nameSourceFromName(source)) {
    setNameSourceValue(*value);
    touched("nameSource");
  }
}

// The entity keeps its icon key when the photo comes from another source, but the key counts as
// selected only while the source is icon. Otherwise the result is empty, as it is for
// selectedColorKey().
QString EntityFormState::selectedIconKey() const {
  if (!entity_ || photoSource_ != PhotoSource::icon) return {};
  return fromOptional(entity_->iconKey());
}

QString EntityFormState::selectedColorKey() const {
  if (!entity_ || photoSource_ != PhotoSource::icon) return {};
  return fromOptional(entity_->colorKey());
}

// Invalid when there is no entity, no colour key, or a key that entityColorFor() cannot find.
QVariant EntityFormState::iconMarkColor() const {
  if (!entity_) return {};
  const auto color = entityColorFor(entity_->colorKey());
  return color ? QVariant(*color) : QVariant();
}

void EntityFormState::setTags(const QStringList& tags) {
  setTagsValue(tags);
  touched("tags");
}

// Text still being typed has its own signal and is not reported through touched(); it becomes part
// of the tags once takePendingTag() accepts it.
void EntityFormState::setTagText(const QString& text) {
  if (text == tagText_) return;
  tagText_ = text;
  emit tagTextChanged();
}

// Turns the text left in the tag field into a tag. submittedTag() trims and lowercases it, so "
// Work " is added as "work". Blank text or a tag already in the list gives false and changes
// nothing. The typed text itself is not cleared here.
bool EntityFormState::takePendingTag() {
  const std::string tag = submittedTag(tagText_.toStdString());
  if (tag.empty()) return false;
  const QString pending = QString::fromStdString(tag);
  if (tags_.contains(pending)) return false;
  // The tag is added to a copy because setTagsValue() compares the new list with tags_; appending
  // to tags_ directly would make them equal and suppress changed().
  QStringList tags = tags_;
  tags.push_back(pending);
  setTags(tags);
  return true;
}

void EntityFormState::setNameText(const QString& text) {
  setNameTextValue(text);
  touched("name");
}

// Tries the name from the chosen source, then the entity's own name, then the localized hint.
// Trimming is used just for the blank test: a source name of "  " with an entity name of " Home"
// gives " Home", spaces included.
QString EntityFormState::nameHint() const {
  if (entity_) {
    auto name = entity_->getNameForSource(nameSource_);
    if (!name || QString::fromStdString(*name).trimmed().isEmpty()) name = entity_->name();
    if (name && !QString::fromStdString(*name).trimmed().isEmpty())
      return QString::fromStdString(*name);
  }
  return text("entityNameHint");
}

bool EntityFormState::hasAssociations() const {
  return entity_ && !entity_->associations().empty();
}

QString EntityFormState::avatarPhotoUrl() const {
  if (!entity_) return {};
  return fromOptional(entity_->getPhotoUrlForSource(photoSource_));
}

bool EntityFormState::avatarHasColor() const {
  return entity_ && entityColorFor(entity_->colorKey()).has_value();
}

// Without a known colour this is an invalid QColor, as is avatarBottom(), so test avatarHasColor()
// before painting with either.
QColor EntityFormState::avatarTop() const {
  const auto color = entity_ ? entityColorFor(entity_->colorKey()) : std::nullopt;
  return color ? lightenedEntityColor(*color) : QColor();
}

QColor EntityFormState::avatarBottom() const {
  const auto color = entity_ ? entityColorFor(entity_->colorKey()) : std::nullopt;
  return color.value_or(QColor());
}

QString EntityFormState::avatarIcon() const {
  if (entity_ && entity_->iconKey())
    if (const auto icon = iconForKey(*entity_->iconKey())) return QString::fromLatin1(icon->name);
  // Reached with no entity, no icon key, or a key that matches no icon.
  return QStringLiteral("photo_camera_outlined");
}

QVariant EntityFormState::avatarIconColor() const {
  // A missing entity or colour is passed on as nullopt instead of returning early, so
  // getContrastingColor() decides that case too.
  const auto color =
      getContrastingColor(entity_ ? entityColorFor(entity_->colorKey()) : std::nullopt);
  return color ? QVariant(*color) : QVariant();
}

// Choosing an icon also switches the photo source to icon, so both fields are reported as touched.
void EntityFormState::chooseIcon(const QString& key) {
  if (!entity_) return;
  Entity::Changes changes;
  changes.iconKey = toOptional(key);
  // An empty key arrives here as nullopt, which alone looks like a field nobody set. The force
  // flag goes with it to mark the key as part of this change.
  changes.forceIconKey = true;
  entity_ = entity_->copyWith(changes);
  // Assigned directly, not through setPhotoSourceValue(), so that listeners get a single changed()
  // after both the entity and the source are in place.
  photoSource_ = PhotoSource::icon;
  touched("iconKey");
  touched("photoSource");
  emit changed();
}

// Works like chooseIcon(): an empty key stands for no colour, and the photo source moves to icon,
// since the colour counts as selected only there.
void EntityFormState::chooseColor(const QString& key) {
  if (!entity_) return;
  Entity::Changes changes;
  changes.colorKey = toOptional(key);
  changes.forceColorKey = true;
  entity_ = entity_->copyWith(changes);
  photoSource_ = PhotoSource::icon;
  touched("colorKey");
  touched("photoSource");
  emit changed();
}

// Answers for the source passed in, whichever one is selected. An unknown source, a missing entity
// and a missing name all give an empty string, with none of the fallbacks of nameHint().
QString EntityFormState::nameForSource(const QString& source) const {
  const auto value = nameSourceFromName(source);
  if (!entity_ || !value) return {};
  return fromOptional(entity_->getNameForSource(*value));
}

// Emits changed() on every call, as entities are not compared. Name text, tags and the two sources
// are separate fields and stay as they were.
void EntityFormState::setEntity(std::optional<Entity> entity) {
  entity_ = std::move(entity);
  emit changed();
}

// Does not report touched(); that is left to setPhotoSource(). Code calling this directly
// therefore changes the value without marking it as edited. The other Value setters follow the
// same rule.
void EntityFormState::setPhotoSourceValue(PhotoSource source) {
  if (photoSource_ == source) return;
  photoSource_ = source;
  emit changed();
}

void EntityFormState::setNameSourceValue(NameSource source) {
  if (nameSource_ == source) return;
  nameSource_ = source;
  emit changed();
}

void EntityFormState::setTagsValue(QStringList tags) {
  if (tags_ == tags) return;
  tags_ = std::move(tags);
  emit changed();
}

void EntityFormState::setNameTextValue(QString text) {
  if (nameText_ == text) return;
  nameText_ = std::move(text);
  emit changed();
}

// A missing manager and a missing account both give nullopt, and uploadAvatar() treats either as a
// failed upload.
std::optional<std::string> EntityFormState::accountId() const {
  auto manager = store();
  if (!manager) return std::nullopt;
  const auto account = manager->account();
  if (!account) return std::nullopt;
  return account->id();
}

std::vector<std::string> EntityFormState::tagList() const {
  std::vector<std::string> list;
  for (const QString& tag : tags_) list.push_back(tag.toStdString());
  return list;
}

// The drop actions arrive as a plain int and are turned back into Qt flags for allowDropSession().
bool EntityFormState::allowDrop(const QList<QUrl>& urls, const QStringList& formats,
                                int supportedActions) const {
  return allowDropSession(urls, formats, Qt::DropActions(supportedActions));
}

QCoro::QmlTask EntityFormState::pickImage(QQuickItem* context, bool asPng) {
  // The lambda captures nothing and takes its values as parameters. Parameters are copied into the
  // coroutine frame, while captures would live in the temporary lambda and be gone after the first
  // suspension.
  return [](QPointer<EntityFormState> self, QPointer<QQuickItem> context,
            bool asPng) -> QCoro::Task<bool> {
    std::optional<PictureFile> file;
    try {
      QCoro::Task<std::optional<QString>> picking = ImagePicker::instance().pickImageFile();
      std::optional<QString> path = co_await std::move(picking);
      // Closing the picker without a choice is not an error, so no signal is sent.
      if (!path) co_return false;
      file = readPickedImage(*path);
      // completeBaseName() cuts off the last suffix alone, so "trip.2.jpg" becomes "trip.2.png".
      // uploadAvatar() takes the suffix of the stored file from this name.
      if (asPng) file->name = QFileInfo(file->name).completeBaseName() + ".png";
    } catch (const std::exception& error) {
      qWarning("pickImage: %s", error.what());
      if (self) emit self->pickFailed();
      co_return false;
    }
    // The form may have been closed while the picker was open. The upload stays outside the try
    // block because uploadAvatar() reports its own failures, and pickFailed() is meant for
    // choosing and reading.
    if (!self) co_return false;
    QCoro::Task<bool> uploading = self->uploadAvatar(context, std::move(file));
    co_return co_await std::move(uploading);
  }(this, context, asPng);
}

QCoro::QmlTask EntityFormState::pasteFromClipboard(QQuickItem* context) {
  return [](QPointer<EntityFormState> self, QPointer<QQuickItem> context) -> QCoro::Task<bool> {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // The clipboard can return no data object at all, which is handled like a clipboard without a
    // picture: the user gets a message and the result is false.
    std::optional<PictureFile> file = data ? retrieveClipboardImage(*data) : std::nullopt;
    if (!file) {
      if (self) emit self->message(self->text("authClipboardImageMissing"));
      co_return false;
    }
    QCoro::Task<bool> uploading = self->uploadAvatar(context, std::move(file));
    co_return co_await std::move(uploading);
  }(this, context);
}

QCoro::QmlTask EntityFormState::dropImage(QQuickItem* context, const QList<QUrl>& urls,
                                          const QVariantMap& data) {
  // Read before the coroutine is created, so the coroutine owns a finished file and never refers
  // to the caller's urls and data, which need not outlive this call.
  std::optional<PictureFile> file = retrieveDroppedFile(urls, data);
  return [](QPointer<EntityFormState> self, QPointer<QQuickItem> context,
            std::optional<PictureFile> file) -> QCoro::Task<bool> {
    // A drop without a usable picture ends with false and no message.
    if (!file || !self) co_return false;
    QCoro::Task<bool> uploading = self->uploadAvatar(context, std::move(file));
    co_return co_await std::move(uploading);
  }(this, context, std::move(file));
}

// Gives true only after takeUploadedPicture() has finished. Without a file it returns before
// uploading_ is set, so no uploadingChanged() is sent.
QCoro::Task<bool> EntityFormState::uploadAvatar(QQuickItem* givenContext,
                                                std::optional<PictureFile> file) {
  if (!file) co_return false;
  // After a co_await, this may point to a destroyed object; self turns null in that case and has
  // to be checked before members are used again.
  QPointer<EntityFormState> self(this);
  QPointer<QQuickItem> context(givenContext);
  uploading_ = true;
  emit uploadingChanged();
  bool taken = false;
  try {
    const auto uid = accountId();
    // Thrown instead of returned so that this case takes the same way out as a failed upload:
    // logged, shown to the user, and followed by the reset of uploading_.
    if (!uid || !entity_) throw std::runtime_error("No account or entity to upload for.");
    const QString qUid = QString::fromStdString(*uid);
    const QString suffix = QFileInfo(file->name).suffix();
    // The dot is added only when there is a suffix: "photo.png" passes ".png", and a name without
    // one passes an empty string.
    const QString name = entityPictureFileName(QString::fromStdString(entity_->id()),
                                               suffix.isEmpty() ? QString() : "." + suffix);
    const QString folder = entityPictureFolder(qUid);
    if (!uploader_) throw std::runtime_error("No picture upload.");
    QCoro::Task<std::optional<QString>> uploading =
        uploader_(context, file->bytes, name, folder, qUid);
    const std::optional<QString> url = co_await std::move(uploading);
    // Has to come before takeUploadedPicture(), which is a member call. Leaving here skips the
    // reset of uploading_, because that field went away with the form.
    if (!self) co_return false;
    if (!url) throw std::runtime_error("Failed to upload image.");
    qDebug("New Avatar url received");
    QCoro::Task<void> taking = takeUploadedPicture(*url);
    co_await std::move(taking);
    taken = true;
  } catch (const std::exception& error) {
    TazelLogger::error("Failed to upload entity photo", {.error = LogError::of(error)});
    if (self) emit self->message(self->text("entityUiUploadImageError"));
  }
  // The form can also vanish during the second await, so it is checked again. Success and failure
  // both pass through here, which clears the flag either way.
  if (!self) co_return false;
  uploading_ = false;
  emit uploadingChanged();
  co_return taken;
}

}  // namespace meridale
