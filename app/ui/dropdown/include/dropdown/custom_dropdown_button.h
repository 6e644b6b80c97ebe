#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "dropdown/custom_dropdown_core.h"

namespace meridale {

// One row of the menu: the value it stands for and its label.
template <typename T>
struct CustomDropdownMenuItem {
  T value;
  QString label;
};

// The searchable dropdown over values of T: a thin layer over CustomDropdownCore (the QML
// control's `core`), which works by row index. It builds the rows from `items` (again at each
// opening), selects the first item equal to `value`, answers the core's searches with
// `searchMatchFn` and hands picks back as values.
template <typename T>
class CustomDropdownButton {
 public:
  using ItemBuilder = std::function<CustomDropdownMenuItem<T>(const T&)>;
  using MatchResult = std::variant<bool, QCoro::Task<bool>>;
  using Match = std::function<MatchResult(const CustomDropdownMenuItem<T>&, const QString&)>;

  struct Settings {
    std::vector<T> items;
    std::optional<T> value;
    ItemBuilder itemBuilder;
    std::function<void(std::optional<T>)> onChanged;
    std::function<void(bool)> onMenuToggled;
    // Case-insensitive substring of the label when none is given.
    Match searchMatchFn;
  };

  CustomDropdownButton(CustomDropdownCore* core, Settings settings)
      : core_(core), settings_(std::move(settings)) {
    QObject::connect(core_, &CustomDropdownCore::aboutToOpen, core_, [this] { rebuild(); });
    QObject::connect(core_, &CustomDropdownCore::menuToggled, core_, [this](bool open) {
      if (settings_.onMenuToggled) settings_.onMenuToggled(open);
    });
    QObject::connect(core_, &CustomDropdownCore::picked, core_, [this](int row) {
      if (settings_.onChanged && row >= 0 && static_cast<std::size_t>(row) < rows_.size()) {
        settings_.onChanged(rows_[row].value);
      }
    });
    if (settings_.searchMatchFn) {
      core_->setAsyncMatch(
          [this](int row, const QString& text) -> QCoro::Task<bool> { return answer(row, text); });
    }
    rebuild();
  }
  ~CustomDropdownButton() {
    if (core_) {
      // A menu still open closes, told as closed only.
      core_->detach();
      core_->disconnect(core_);
    }
  }
  CustomDropdownButton(const CustomDropdownButton&) = delete;
  CustomDropdownButton& operator=(const CustomDropdownButton&) = delete;

  // The caller's new items or value (after onChanged, usually).
  void update(std::vector<T> items, std::optional<T> value) {
    settings_.items = std::move(items);
    settings_.value = std::move(value);
    rebuild();
  }
  std::optional<int> selectedIndex() const { return core_ ? core_->selectedIndex() : std::nullopt; }

 private:
  void rebuild() {
    if (!core_) return;
    rows_.clear();
    QStringList labels;
    std::optional<int> selected;
    for (std::size_t i = 0; i < settings_.items.size(); ++i) {
      const T& item = settings_.items[i];
      rows_.push_back(settings_.itemBuilder ? settings_.itemBuilder(item)
                                            : CustomDropdownMenuItem<T>{item, QString()});
      labels.append(rows_.back().label);
      if (!selected && settings_.value && item == *settings_.value) {
        selected = static_cast<int>(i);
      }
    }
    core_->setRows(labels, selected);
  }

  QCoro::Task<bool> answer(int row, QString text) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) co_return false;
    MatchResult result = settings_.searchMatchFn(rows_[row], text);
    if (auto* now = std::get_if<bool>(&result)) co_return *now;
    const bool later = co_await std::move(std::get<QCoro::Task<bool>>(result));
    co_return later;
  }

  QPointer<CustomDropdownCore> core_;
  Settings settings_;
  std::vector<CustomDropdownMenuItem<T>> rows_;
};

}  // namespace meridale
