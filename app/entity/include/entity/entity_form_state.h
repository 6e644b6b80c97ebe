#pragma once

#include <qcoro/qcoroqmltask.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <core/model/entity.h>

#include "entity/entity_page_effects.h"
#include "entity/picture_files.h"

namespace meridale {

class AppManager;

// What the add and edit pages share: the entity being edited (a working copy), its photo and
// name sources, the tag selection, the name text, the icon and colour choice, the avatar's look
// and the picture operations (pick, paste, drop, upload). The pages add their own steps.
class EntityFormState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  Q_PROPERTY(bool hasEntity READ hasEntity NOTIFY changed)
  Q_PROPERTY(QVariant entity READ entityMap NOTIFY changed)
  Q_PROPERTY(QString entityId READ entityId NOTIFY changed)
  Q_PROPERTY(QString photoSource READ photoSource WRITE setPhotoSource NOTIFY changed)
  Q_PROPERTY(QString nameSource READ nameSource WRITE setNameSource NOTIFY changed)
  // The selectors' marks: the keys while the photo source is icon, else empty.
  Q_PROPERTY(QString selectedIconKey READ selectedIconKey NOTIFY changed)
  Q_PROPERTY(QString selectedColorKey READ selectedColorKey NOTIFY changed)
  // The colour that marks the selected icon: the colour key's colour, or undefined.
  Q_PROPERTY(QVariant iconMarkColor READ iconMarkColor NOTIFY changed)
  Q_PROPERTY(QStringList tags READ tags WRITE setTags NOTIFY changed)
  // The text of the tag being typed in the tags section, not yet confirmed with Enter: Save
  // keeps it too.
  Q_PROPERTY(QString tagText READ tagText WRITE setTagText NOTIFY tagTextChanged)
  Q_PROPERTY(QString nameText READ nameText WRITE setNameText NOTIFY changed)
  Q_PROPERTY(QString nameHint READ nameHint NOTIFY changed)
  Q_PROPERTY(bool hasAssociations READ hasAssociations NOTIFY changed)
  // The avatar: the picture the photo source gives (empty for none), the colour's gradient
  // (on-surface stands in without a colour: hasColor false), the icon and its colour.
  Q_PROPERTY(QString avatarPhotoUrl READ avatarPhotoUrl NOTIFY changed)
  Q_PROPERTY(bool avatarHasColor READ avatarHasColor NOTIFY changed)
  Q_PROPERTY(QColor avatarTop READ avatarTop NOTIFY changed)
  Q_PROPERTY(QColor avatarBottom READ avatarBottom NOTIFY changed)
  Q_PROPERTY(QString avatarIcon READ avatarIcon NOTIFY changed)
  Q_PROPERTY(QVariant avatarIconColor READ avatarIconColor NOTIFY changed)
  Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)

 public:
  explicit EntityFormState(QObject* parent = nullptr);
  ~EntityFormState() override;

  // The store the page works with; by default the one the views' AppManager follows.
  void setStore(std::shared_ptr<AppManager> store) { store_ = std::move(store); }
  std::shared_ptr<AppManager> store() const;
  void setEffects(std::shared_ptr<EntityPageEffects> effects) { effects_ = std::move(effects); }
  EntityPageEffects& effects() const;

  QVariantMap texts() const;
  bool hasEntity() const { return entity_.has_value(); }
  QVariant entityMap() const;
  QString entityId() const;
  const std::optional<Entity>& entity() const { return entity_; }
  QString photoSource() const;
  void setPhotoSource(const QString& source);
  QString nameSource() const;
  void setNameSource(const QString& source);
  QString selectedIconKey() const;
  QString selectedColorKey() const;
  QVariant iconMarkColor() const;
  QStringList tags() const { return tags_; }
  void setTags(const QStringList& tags);
  QString tagText() const { return tagText_; }
  void setTagText(const QString& text);
  QString nameText() const { return nameText_; }
  void setNameText(const QString& text);
  QString nameHint() const;
  bool hasAssociations() const;
  QString avatarPhotoUrl() const;
  bool avatarHasColor() const;
  QColor avatarTop() const;
  QColor avatarBottom() const;
  QString avatarIcon() const;
  QVariant avatarIconColor() const;
  bool uploading() const { return uploading_; }

  PhotoSource photoSourceValue() const { return photoSource_; }
  NameSource nameSourceValue() const { return nameSource_; }

  // A tap on an icon or colour of the selectors: "" clears the key. The photo source becomes
  // icon.
  Q_INVOKABLE void chooseIcon(const QString& key);
  Q_INVOKABLE void chooseColor(const QString& key);

  // The name a source gives for the entity ("" for none), for the name sheet's answer.
  Q_INVOKABLE QString nameForSource(const QString& source) const;

  // Picture operations; each answers true when a picture was uploaded and taken. `asPng`
  // stores a picked picture as PNG whatever its format (the photo options sheet's way).
  Q_INVOKABLE QCoro::QmlTask pickImage(QQuickItem* context, bool asPng = false);
  Q_INVOKABLE QCoro::QmlTask pasteFromClipboard(QQuickItem* context);
  // A drop's URLs and, for drops without a file, its picture data by MIME type.
  Q_INVOKABLE QCoro::QmlTask dropImage(QQuickItem* context, const QList<QUrl>& urls,
                                       const QVariantMap& data);
  Q_INVOKABLE bool allowDrop(const QList<QUrl>& urls, const QStringList& formats,
                             int supportedActions) const;

  // Uploads the picture and takes its address as the entity's custom photo.
  QCoro::Task<bool> uploadAvatar(QQuickItem* context, std::optional<PictureFile> file);

  // The upload: (context, bytes, file name, folder, uid) -> address. The views' types wire the
  // cloud storage service's; tests give their own.
  using Uploader = std::function<QCoro::Task<std::optional<QString>>(QQuickItem*, QByteArray,
                                                                     QString, QString, QString)>;
  void setUploader(Uploader uploader) { uploader_ = std::move(uploader); }

 signals:
  void changed();
  void tagTextChanged();
  void uploadingChanged();
  // A message for a 4-second snack bar.
  void message(const QString& text);
  // pickImage refused the file or failed: the page shows the error dialog.
  void pickFailed();

 protected:
  // Takes a picture's address into the page (the add page keeps it, the edit page writes it).
  virtual QCoro::Task<void> takeUploadedPicture(QString url) = 0;
  // Called after the user changed something the stream must not overwrite.
  virtual void touched(const char* /*field*/) {}

  void setEntity(std::optional<Entity> entity);
  void setPhotoSourceValue(PhotoSource source);
  void setNameSourceValue(NameSource source);
  void setTagsValue(QStringList tags);
  void setNameTextValue(QString text);
  QString text(const char* key) const { return texts().value(QLatin1String(key)).toString(); }
  std::optional<std::string> accountId() const;
  std::vector<std::string> tagList() const;
  // Takes a typed but unconfirmed tag into the selection (as Save does); true when it added one.
  bool takePendingTag();
  void loadTexts();

  std::optional<Entity> entity_;
  PhotoSource photoSource_ = PhotoSource::icon;
  NameSource nameSource_ = NameSource::custom;
  QStringList tags_;
  QString tagText_;
  QString nameText_;
  bool uploading_ = false;
  QVariantMap texts_;
  std::shared_ptr<AppManager> store_;
  std::shared_ptr<EntityPageEffects> effects_;
  Uploader uploader_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Reads a PhotoSource or NameSource by its member name; none for anything else.
std::optional<PhotoSource> photoSourceFromName(const QString& name);
std::optional<NameSource> nameSourceFromName(const QString& name);

}  // namespace meridale
