/*
 * Holds the state behind one dropdown menu: its labels, the selected row, whether it is open, and
 * which rows pass the current search. open() starts a search pass that tests the rows in order and
 * publishes the surviving row numbers through the match model; finish() closes the menu and
 * reports a pick. New rows, a new search and a closing each raise one generation counter, so a
 * pass still waiting on an older value drops its result. Placement and scrolling are computed on
 * request from the stored button rectangle.
 */
#include "dropdown/custom_dropdown_core.h"

#include <QVariantMap>

#include "ui/async_errors.h"

namespace meridale {

int DropdownMatchModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant DropdownMatchModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const int row = rows_[index.row()];
  switch (role) {
    case RowIndexRole:
      return row;
    case Qt::DisplayRole:
    case LabelRole:
      // The labels can be replaced before the next pass publishes, so a row number from the old
      // list may lie past the new end; it then reads as an empty label.
      return labels_ != nullptr && row < labels_->size() ? labels_->at(row) : QString();
    case SelectedRole:
      return row == selected_;
    default:
      return {};
  }
}

QHash<int, QByteArray> DropdownMatchModel::roleNames() const {
  return {{RowIndexRole, "rowIndex"}, {LabelRole, "label"}, {SelectedRole, "selected"}};
}

// Keeps the labels pointer without copying, so the list must outlive its use here. The counts are
// compared before the move overwrites the old rows.
void DropdownMatchModel::setRows(QList<int> rows, const QStringList* labels, int selected) {
  const bool countDiffers = rows.size() != rows_.size();
  beginResetModel();
  rows_ = std::move(rows);
  labels_ = labels;
  selected_ = selected;
  endResetModel();
  if (countDiffers) emit countChanged();
}

CustomDropdownCore::CustomDropdownCore(QObject* parent) : QObject(parent) {}

// A waiting pass holds only a weak pointer to this flag. Once the object is gone the pointer has
// expired, and the pass stops before it touches a member.
CustomDropdownCore::~CustomDropdownCore() {
  *alive_ = false;
}

void CustomDropdownCore::setRows(QStringList labels, std::optional<int> selected) {
  labels_ = std::move(labels);
  // An index outside the new labels becomes no selection: with three labels, both -1 and 3 do.
  selected_ = selected && *selected >= 0 && *selected < labels_.size() ? selected : std::nullopt;
  // A pass over the old rows must not publish.
  ++generation_;
  emit rowsChanged();
  if (open_) search();
}

void CustomDropdownCore::setSearchController(DropdownSearchController* controller) {
  if (search_ == controller) return;
  // Without this, typing in the former controller would go on starting passes here.
  disconnect(searchConnection_);
  search_ = controller;
  emit searchControllerChanged();
  if (search_) {
    searchConnection_ = connect(search_, &DropdownSearchController::textChanged, this, [this] {
      if (open_) search();
    });
  }
}

// Setting one kind of match clears the other; with neither set, matchesNow() compares labels. No
// search is started here.
void CustomDropdownCore::setMatch(Match match) {
  match_ = std::move(match);
  asyncMatch_ = {};
}

void CustomDropdownCore::setMatchFunction(const QJSValue& function) {
  matchFunction_ = function;
  if (function.isCallable()) {
    setMatch([function](int row, const QString& text) mutable {
      return function.call({QJSValue(row), QJSValue(text)}).toBool();
    });
  } else {
    setMatch({});
  }
  emit matchFunctionChanged();
}

void CustomDropdownCore::setAsyncMatch(AsyncMatch match) {
  asyncMatch_ = std::move(match);
  match_ = {};
}

// An empty text is contained in every label, so a cleared search lists all rows.
bool CustomDropdownCore::matchesNow(int row, const QString& text) const {
  if (match_) return match_(row, text);
  return labels_.value(row).contains(text, Qt::CaseInsensitive);
}

void CustomDropdownCore::setLabels(const QStringList& labels, int selected) {
  setRows(labels, selected >= 0 ? std::optional(selected) : std::nullopt);
}

void CustomDropdownCore::open(const QRectF& buttonRect) {
  if (open_ || detached_) return;
  // Sent before enabled() is asked, so a listener can still change the rows that decide it.
  emit aboutToOpen();
  if (!enabled()) return;
  buttonRect_ = buttonRect;
  open_ = true;
  // Clears what the last opening listed, since an asynchronous pass may publish much later.
  matches_.setRows({}, &labels_, selected_.value_or(-1));
  emit buttonRectChanged();
  emit openChanged();
  emit menuToggled(true);
  search();
}

// The state changes before the signals go out, so a handler that calls finish() again returns at
// once. The closing is reported before the pick, and -1 closes without one.
void CustomDropdownCore::finish(int row) {
  if (!open_) return;
  open_ = false;
  landscape_.reset();
  // Passes still running publish nothing now.
  ++generation_;
  emit openChanged();
  emit menuToggled(false);
  if (row >= 0 && row < rowCount() && !detached_) emit picked(row);
}

void CustomDropdownCore::detach() {
  // Set before closing, so a handler of the closing signals cannot open the menu again.
  detached_ = true;
  finish(-1);
}

void CustomDropdownCore::updateButtonRect(const QRectF& rect) {
  if (!open_ || rect.top() == buttonRect_.top()) return;
  buttonRect_ = rect;
  emit buttonRectChanged();
}

void CustomDropdownCore::updateAreaSize(const QSizeF& size) {
  const bool landscape = size.width() > size.height();
  if (!open_) {
    landscape_ = landscape;
    return;
  }
  // The first size seen while open with none known is only stored. From 360 x 700, a change to 900
  // x 650 closes the menu; a square counts as portrait.
  if (landscape_ && *landscape_ != landscape) {
    landscape_ = landscape;
    emit closeRequested();
    finish(-1);
    return;
  }
  landscape_ = landscape;
}

void CustomDropdownCore::search() {
  ++passes_;
  const int generation = ++generation_;
  runPass(generation);
}

QCoro::Task<void> CustomDropdownCore::runPass(int generation) {
  std::weak_ptr<bool> alive = alive_;
  QList<int> found;
  const int count = rowCount();
  try {
    for (int row = 0; row < count; ++row) {
      const QString text = search_ ? search_->text() : QString();
      bool answer = false;
      if (asyncMatch_) {
        QCoro::Task<bool> pending = asyncMatch_(row, text);
        answer = co_await std::move(pending);
        // A newer pass (or a closed menu) wins: this one stops here, its result dropped.
        if (alive.expired() || generation != generation_) co_return;
      } else {
        answer = matchesNow(row, text);
      }
      if (answer) found.append(row);
    }
  } catch (...) {
    reportUnhandledAsyncError(std::current_exception());
    co_return;
  }
  // A synchronous match may itself have changed the rows or closed the menu, so the check is
  // repeated before publishing.
  if (alive.expired() || generation != generation_) co_return;
  matches_.setRows(std::move(found), &labels_, selected_.value_or(-1));
}

std::vector<qreal> CustomDropdownCore::rowHeights() const {
  // Rows are exactly one item high.
  return std::vector<qreal>(static_cast<std::size_t>(rowCount()), geometry_.itemHeight);
}

QVariantMap CustomDropdownCore::menuLayout(qreal width, qreal availableHeight, int direction,
                                           bool rightToLeft, qreal fieldHeight) const {
  const std::vector<qreal> heights = rowHeights();
  DropdownGeometry geometry = geometry_;
  geometry.fieldHeight = fieldHeight;
  const int index = selected_.value_or(0);
  const QRectF rect = menuRouteLayout(buttonRect_, width, availableHeight, index, heights,
                                      static_cast<DropdownDirection>(direction),
                                      rightToLeft ? Qt::RightToLeft : Qt::LeftToRight, geometry);
  QRectF button = buttonRect_;
  // The same cut as in menuRouteLayout(), so position and scroll offset come from one rectangle.
  if (button.bottom() > availableHeight) button.setBottom(std::max(button.top(), availableHeight));
  const MenuLimits limits = getMenuLimits(button, availableHeight, index, heights, geometry);
  return {{"x", rect.x()},
          {"y", rect.y()},
          {"width", rect.width()},
          {"maxHeight", rect.height()},
          {"scroll", limits.scrollOffset}};
}

qreal CustomDropdownCore::scrollOffsetFor(int row, qreal availableHeight, qreal fieldHeight) const {
  DropdownGeometry geometry = geometry_;
  geometry.fieldHeight = fieldHeight;
  return getMenuLimits(buttonRect_, availableHeight, row, rowHeights(), geometry).scrollOffset;
}

qreal CustomDropdownCore::rowOpacity(qreal t, int row) const {
  return meridale::rowOpacity(t, row, rowCount());
}

}  // namespace meridale
