#pragma once

#include <QAbstractListModel>
#include <QCoroTask>
#include <QJSValue>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dropdown/dropdown_layout.h"
#include "dropdown/dropdown_search_controller.h"

namespace meridale {

// The rows the open menu lists: the indices (in the full row list) of the rows that match the
// search, in row order.
class DropdownMatchModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { RowIndexRole = Qt::UserRole + 1, LabelRole, SelectedRole };
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(rows_.size()); }
  const QList<int>& rows() const { return rows_; }
  void setRows(QList<int> rows, const QStringList* labels, int selected);

 signals:
  void countChanged();

 private:
  QList<int> rows_;
  const QStringList* labels_ = nullptr;
  int selected_ = -1;
};

// What the dropdown does by row index, whatever its values are: which row is selected, the menu
// open or closed (told to the caller in order: toggled true; toggled false; then the picked row),
// the button's rectangle the menu follows, and the search passes over the rows. The typed
// CustomDropdownButton<T> and the QML control sit on it.
class CustomDropdownCore : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool enabled READ enabled NOTIFY rowsChanged)
  Q_PROPERTY(bool isOpen READ isOpen NOTIFY openChanged)
  Q_PROPERTY(int selectedIndex READ selectedIndexOrMinus NOTIFY rowsChanged)
  Q_PROPERTY(QStringList labels READ labels NOTIFY rowsChanged)
  Q_PROPERTY(QObject* matches READ matches CONSTANT)
  Q_PROPERTY(QRectF buttonRect READ buttonRect NOTIFY buttonRectChanged)
  Q_PROPERTY(meridale::DropdownSearchController* searchController READ searchController WRITE
                 setSearchController NOTIFY searchControllerChanged)
  // (row, text) => bool from views; unset: the label contains the text, ignoring case.
  Q_PROPERTY(
      QJSValue matchFunction READ matchFunction WRITE setMatchFunction NOTIFY matchFunctionChanged)

 public:
  // Answers at once, or later.
  using Match = std::function<bool(int row, const QString& text)>;
  using AsyncMatch = std::function<QCoro::Task<bool>(int row, const QString& text)>;

  explicit CustomDropdownCore(QObject* parent = nullptr);
  ~CustomDropdownCore() override;

  // The rows' labels (what the menu shows and the default match searches); the selected row is
  // the first whose value equals the current one (none when none does).
  void setRows(QStringList labels, std::optional<int> selected);
  const QStringList& labels() const { return labels_; }
  int rowCount() const { return static_cast<int>(labels_.size()); }
  std::optional<int> selectedIndex() const { return selected_; }
  int selectedIndexOrMinus() const { return selected_.value_or(-1); }
  bool enabled() const { return !labels_.isEmpty(); }

  void setSearchController(DropdownSearchController* controller);
  DropdownSearchController* searchController() const { return search_; }
  // Case-insensitive substring of the label when none is given.
  void setMatch(Match match);
  void setAsyncMatch(AsyncMatch match);
  QJSValue matchFunction() const { return matchFunction_; }
  void setMatchFunction(const QJSValue& function);

  // Opens the menu with the button at `buttonRect` (in the menu layer's coordinates); tells
  // `menuToggled(true)` and starts the first search pass. Nothing when disabled or open.
  Q_INVOKABLE void open(const QRectF& buttonRect);
  // Closes with the picked row (-1: dismissed): `menuToggled(false)`, then `picked(row)`.
  Q_INVOKABLE void finish(int row = -1);
  // The control is going: a menu still open closes, reporting `menuToggled(false)` only.
  Q_INVOKABLE void detach();
  bool isOpen() const { return open_; }

  // The button's rectangle changed: the menu follows only when its top edge moved.
  Q_INVOKABLE void updateButtonRect(const QRectF& rect);
  QRectF buttonRect() const { return buttonRect_; }
  // The area's size changed: a turn between portrait and landscape closes the menu.
  Q_INVOKABLE void updateAreaSize(const QSizeF& size);

  // Labels and selection from views (-1: none).
  Q_INVOKABLE void setLabels(const QStringList& labels, int selected);
  // Runs a search pass for the current text; only the newest pass may change the list.
  Q_INVOKABLE void search();
  DropdownMatchModel* matchModel() { return &matches_; }
  const DropdownMatchModel* matchModel() const { return &matches_; }
  QObject* matches() { return &matches_; }
  int passesStarted() const { return passes_; }

  // The menu's place in an area `width` × `availableHeight`, and the scroll of its list for a
  // row: {x, y, width, maxHeight, scroll}. `fieldHeight` is the search field's, above the list.
  Q_INVOKABLE QVariantMap menuLayout(qreal width, qreal availableHeight, int direction,
                                     bool rightToLeft, qreal fieldHeight = 0) const;
  Q_INVOKABLE qreal scrollOffsetFor(int row, qreal availableHeight, qreal fieldHeight = 0) const;
  Q_INVOKABLE qreal rowOpacity(qreal t, int row) const;
  std::vector<qreal> rowHeights() const;
  const DropdownGeometry& geometry() const { return geometry_; }

 signals:
  void rowsChanged();
  // Before the menu opens (the typed layer builds its rows again).
  void aboutToOpen();
  void openChanged();
  void menuToggled(bool open);
  void picked(int row);
  void buttonRectChanged();
  void searchControllerChanged();
  void matchFunctionChanged();
  // The menu should close (orientation flip, the control closing it).
  void closeRequested();

 private:
  QCoro::Task<void> runPass(int generation);
  bool matchesNow(int row, const QString& text) const;

  QStringList labels_;
  std::optional<int> selected_;
  QPointer<DropdownSearchController> search_;
  QMetaObject::Connection searchConnection_;
  Match match_;
  AsyncMatch asyncMatch_;
  QJSValue matchFunction_;
  DropdownMatchModel matches_;
  DropdownGeometry geometry_;
  bool open_ = false;
  bool detached_ = false;
  QRectF buttonRect_;
  std::optional<bool> landscape_;
  int generation_ = 0;
  int passes_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace meridale
