#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace meridale {

// The tags section's logic for its view: the chips (tag, count, selected) from the signed-in
// account and the selection, toggling, and the field's formatting of each edit.
class TagsSectionState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList tags READ tags WRITE setTags NOTIFY chipsChanged)
  // The entity being edited ("" for a new one): its stored tags are not counted again.
  Q_PROPERTY(QString entityId READ entityId WRITE setEntityId NOTIFY chipsChanged)
  // [{tag, count, selected}] in the order of first occurrence.
  Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
  Q_PROPERTY(int maxLength READ maxLength CONSTANT)

 public:
  explicit TagsSectionState(QObject* parent = nullptr);

  QStringList tags() const { return tags_; }
  void setTags(const QStringList& tags);
  QString entityId() const { return entityId_; }
  void setEntityId(const QString& id);
  QVariantList chips() const;
  int maxLength() const;

  // The selection after toggling `tag` (taken off when chosen, else added).
  Q_INVOKABLE QStringList toggled(const QString& tag) const;
  // The selection after submitting the field's text; the current one when it is blank.
  Q_INVOKABLE QStringList submitted(const QString& text) const;
  // One edit of the field: {text, cursor} as the formatters leave it.
  Q_INVOKABLE QVariantMap formatEdit(const QString& oldText, int oldCursor, const QString& newText,
                                     int newCursor) const;

 signals:
  void chipsChanged();

 private:
  QStringList tags_;
  QString entityId_;
};

}  // namespace meridale
