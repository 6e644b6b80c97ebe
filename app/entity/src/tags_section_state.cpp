/*
 * Keeps the chosen tags and the entity id of a tag section and turns them, with the signed-in
 * account, into rows of chips. A changed tag list, a changed id or an account change leads to
 * refresh(), which asks tagChips() for the full wanted list and hands it to setChips(), where the
 * model is edited row by row. Toggling and submitting are const: they return a new list, and the
 * section shows it once that list comes back through setTags(). Text formatting and the length
 * counter are passed through without touching the chips.
 */
#include "entity/tags_section_state.h"

#include <services/app_manager_object.h>
#include <settings/app_settings.h>
#include <utils/app_number_format.h>

#include <algorithm>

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

// The list is flat, so a valid parent, which would be a row, has no children.
int TagChipsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant TagChipsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const TagChipEntry& chip = rows_[static_cast<std::size_t>(index.row())];
  if (role == TagRole) return QString::fromStdString(chip.tag);
  if (role == CountRole) return chip.count;
  if (role == SelectedRole) return chip.selected;
  return {};
}

QHash<int, QByteArray> TagChipsModel::roleNames() const {
  return {{TagRole, "tag"}, {CountRole, "count"}, {SelectedRole, "selected"}};
}

// Edits the rows in place instead of resetting the model, so a view can keep its delegates. Rows
// [work, home] with chips [home, trip]: work is removed, home is kept at row 0, trip is inserted
// at row 1. Tags must be distinct in chips, because the removal pass asks whether a tag is wanted,
// not how often.
void TagChipsModel::setChips(const std::vector<TagChipEntry>& chips) {
  const auto wanted = [&](const std::string& tag) {
    return std::ranges::any_of(chips, [&](const TagChipEntry& chip) { return chip.tag == tag; });
  };
  // Rows whose tag is gone go first, from the back.
  for (int row = static_cast<int>(rows_.size()) - 1; row >= 0; --row) {
    // Erasing shifts only the rows behind this one, which were already checked, so the remaining
    // indices stay right.
    if (wanted(rows_[static_cast<std::size_t>(row)].tag)) continue;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
  }
  for (int row = 0; row < static_cast<int>(chips.size()); ++row) {
    const TagChipEntry& chip = chips[static_cast<std::size_t>(row)];
    // Rows before this one are already final, so the search starts here and a hit can only lie at
    // or behind it.
    const auto found = std::find_if(rows_.begin() + row, rows_.end(),
                                    [&](const TagChipEntry& kept) { return kept.tag == chip.tag; });
    if (found == rows_.end()) {
      beginInsertRows({}, row, row);
      rows_.insert(rows_.begin() + row, chip);
      endInsertRows();
      continue;
    }
    const int from = static_cast<int>(found - rows_.begin());
    if (from != row) {
      beginMoveRows({}, from, from, {}, row);
      // Lifts one row up and pushes those between down by one: [a, b, c] with from 2 and row 0
      // becomes [c, a, b].
      std::rotate(rows_.begin() + row, rows_.begin() + from, rows_.begin() + from + 1);
      endMoveRows();
    }
    TagChipEntry& kept = rows_[static_cast<std::size_t>(row)];
    if (kept != chip) {
      kept = chip;
      // The tag was matched above, so only the other two roles can have changed.
      emit dataChanged(index(row), index(row), {CountRole, SelectedRole});
    }
  }
}

TagsSectionState::TagsSectionState(QObject* parent) : QObject(parent), chips_(this) {
  connect(AppManagerObject::instance(), &AppManagerObject::accountChanged, this,
          &TagsSectionState::refresh);
  refresh();
}

void TagsSectionState::setTags(const QStringList& tags) {
  // An equal list, order included, stops here and sends no signal.
  if (tags_ == tags) return;
  tags_ = tags;
  refresh();
  emit chipsChanged();
}

void TagsSectionState::setEntityId(const QString& id) {
  if (entityId_ == id) return;
  entityId_ = id;
  refresh();
  emit chipsChanged();
}

void TagsSectionState::refresh() {
  const AccountPtr account = AppManagerObject::instance()->account();
  chips_.setChips(tagChips(account.get(), toStd(tags_), entityId_.toStdString()));
}

int TagsSectionState::maxLength() const {
  return kMaxTagLength;
}

QStringList TagsSectionState::toggled(const QString& tag) const {
  return toQt(toggleTag(toStd(tags_), tag.toStdString()));
}

QStringList TagsSectionState::submitted(const QString& text) const {
  const std::string tag = submittedTag(text.toStdString());
  // Blank input leaves the selection as it was. Submitting a tag that is already chosen takes it
  // off, since it goes through the same toggle.
  if (tag.empty()) return tags_;
  return toQt(toggleTag(toStd(tags_), tag));
}

QVariantMap TagsSectionState::formatEdit(const QString& oldText, int oldCursor,
                                         const QString& newText, int newCursor) const {
  // The field hands over a bare cursor, so each selection starts and ends at the same offset.
  const TagFieldValue value =
      applyTagFieldEdit({oldText, oldCursor, oldCursor}, {newText, newCursor, newCursor});
  return {{"text", value.text}, {"cursor", value.selectionExtent}};
}

QString TagsSectionState::integer(int value) const {
  return AppNumberFormat::of(this, AppSettings::instance()->box()).integer(value);
}

QString TagsSectionState::counter(int length) const {
  const AppNumberFormat numbers = AppNumberFormat::of(this, AppSettings::instance()->box());
  return numbers.integer(length) + u'/' + numbers.integer(kMaxTagLength);
}

}  // namespace meridale
