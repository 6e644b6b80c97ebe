#include "entity/tags_section_state.h"

#include <services/app_manager_object.h>

#include "entity/tag_chips.h"
#include "entity/tag_input.h"

namespace meridale {

namespace {

std::vector<std::string> toStd(const QStringList& list) {
  std::vector<std::string> out;
  for (const QString& item : list) out.push_back(item.toStdString());
  return out;
}

QStringList toQt(const std::vector<std::string>& list) {
  QStringList out;
  for (const auto& item : list) out.push_back(QString::fromStdString(item));
  return out;
}

}  // namespace

TagsSectionState::TagsSectionState(QObject* parent) : QObject(parent) {
  connect(AppManagerObject::instance(), &AppManagerObject::accountChanged, this,
          &TagsSectionState::chipsChanged);
}

void TagsSectionState::setTags(const QStringList& tags) {
  if (tags_ == tags) return;
  tags_ = tags;
  emit chipsChanged();
}

void TagsSectionState::setEntityId(const QString& id) {
  if (entityId_ == id) return;
  entityId_ = id;
  emit chipsChanged();
}

QVariantList TagsSectionState::chips() const {
  const AccountPtr account = AppManagerObject::instance()->account();
  QVariantList out;
  for (const auto& chip : tagChips(account.get(), toStd(tags_), entityId_.toStdString())) {
    out.push_back(QVariantMap{{"tag", QString::fromStdString(chip.tag)},
                              {"count", chip.count},
                              {"selected", chip.selected}});
  }
  return out;
}

int TagsSectionState::maxLength() const {
  return kMaxTagLength;
}

QStringList TagsSectionState::toggled(const QString& tag) const {
  return toQt(toggleTag(toStd(tags_), tag.toStdString()));
}

QStringList TagsSectionState::submitted(const QString& text) const {
  const std::string tag = submittedTag(text.toStdString());
  if (tag.empty()) return tags_;
  return toQt(toggleTag(toStd(tags_), tag));
}

QVariantMap TagsSectionState::formatEdit(const QString& oldText, int oldCursor,
                                         const QString& newText, int newCursor) const {
  const TagFieldValue value =
      applyTagFieldEdit({oldText, oldCursor, oldCursor}, {newText, newCursor, newCursor});
  return {{"text", value.text}, {"cursor", value.selectionExtent}};
}

}  // namespace meridale
