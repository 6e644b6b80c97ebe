#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

#include "entity/tag_chips.h"

namespace meridale {

// The chips of the tags section, one row per tag (roles tag, count, selected). A change updates
// the rows in place: a chip that stays keeps its row, and with it its view, so only new chips
// make their entrance.
class TagChipsModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { TagRole = Qt::UserRole + 1, CountRole, SelectedRole };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void setChips(const std::vector<TagChipEntry>& chips);
  const std::vector<TagChipEntry>& chips() const { return rows_; }

 private:
  std::vector<TagChipEntry> rows_;
};

// The tags section's logic for its view: the chips (tag, count, selected) from the signed-in
// account and the selection, toggling, and the field's formatting of each edit.
class TagsSectionState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList tags READ tags WRITE setTags NOTIFY chipsChanged)
  // The entity being edited ("" for a new one): its stored tags are not counted again.
  Q_PROPERTY(QString entityId READ entityId WRITE setEntityId NOTIFY chipsChanged)
  // The chips (tag, count, selected) in the order of first occurrence.
  Q_PROPERTY(QAbstractItemModel* chips READ chips CONSTANT)
  Q_PROPERTY(int maxLength READ maxLength CONSTANT)

 public:
  explicit TagsSectionState(QObject* parent = nullptr);

  QStringList tags() const { return tags_; }
  void setTags(const QStringList& tags);
  QString entityId() const { return entityId_; }
  void setEntityId(const QString& id);
  QAbstractItemModel* chips() { return &chips_; }
  int maxLength() const;

  // The selection after toggling `tag` (taken off when chosen, else added).
  Q_INVOKABLE QStringList toggled(const QString& tag) const;
  // The selection after submitting the field's text; the current one when it is blank.
  Q_INVOKABLE QStringList submitted(const QString& text) const;
  // One edit of the field: {text, cursor} as the formatters leave it.
  Q_INVOKABLE QVariantMap formatEdit(const QString& oldText, int oldCursor, const QString& newText,
                                     int newCursor) const;
  // A count in the digits of the language of the localisation scope above the section (native
  // digits unless the box "settings" turns them off).
  Q_INVOKABLE QString integer(int value) const;
  // The field's counter for a text of `length` characters: "4/30", both numbers as `integer`.
  Q_INVOKABLE QString counter(int length) const;

 signals:
  void chipsChanged();

 private:
  void refresh();

  QStringList tags_;
  QString entityId_;
  TagChipsModel chips_;
};

}  // namespace meridale
