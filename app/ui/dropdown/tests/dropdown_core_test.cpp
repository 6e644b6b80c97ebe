/*
 * Tests the dropdown's state without a window: the order of its reports, selection, searching, and
 * what closes it. The fixture's core is shared by a button, which turns the core's signals into
 * entries in a list of reports, and by tests that set rows on the core directly. Matching finishes
 * within the call unless a test makes it wait, so most results can be read straight after the
 * change.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QPromise>
#include <QSignalSpy>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dropdown/custom_dropdown_button.h"

namespace meridale {
namespace {

// The call's parentheses keep the commas of a braced list from splitting the arguments of
// EXPECT_EQ, and its parameter gives the list a type.
std::vector<std::string> reportsOf(const std::vector<std::string>& list) {
  return list;
}

class DropdownCoreTest : public ::testing::Test {
 protected:
  // The callbacks write to this fixture's reports, so the button must not outlive the fixture. The
  // value callback dereferences its argument and so needs a value.
  std::unique_ptr<CustomDropdownButton<std::string>> button(std::vector<std::string> items,
                                                            std::optional<std::string> value) {
    return std::make_unique<CustomDropdownButton<std::string>>(
        &core,
        CustomDropdownButton<std::string>::Settings{
            std::move(items),
            std::move(value),
            [](const std::string& item) {
              return CustomDropdownMenuItem<std::string>{item, QString::fromStdString(item)};
            },
            [this](std::optional<std::string> v) { reports.push_back("changed " + *v); },
            [this](bool open) { reports.push_back(open ? "toggled true" : "toggled false"); },
            {}});
  }
  // Turns the published row numbers back into labels, in list order.
  QStringList shown() const {
    QStringList out;
    for (int row : core.matchModel()->rows()) out.append(core.labels().at(row));
    return out;
  }

  CustomDropdownCore core;
  DropdownSearchController search;
  std::vector<std::string> reports;
};

TEST_F(DropdownCoreTest, ReportsTheOpeningThenTheClosingThenThePick) {
  auto dropdown = button({"UTC", "Europe/Lisbon", "Asia/Tokyo"}, "Asia/Tokyo");
  EXPECT_EQ(dropdown->selectedIndex(), 2);
  core.open({0, 0, 100, 40});
  EXPECT_EQ(reports, reportsOf({"toggled true"}));
  // Picking the row already selected still reports it.
  core.finish(2);
  EXPECT_EQ(reports, reportsOf({"toggled true", "toggled false", "changed Asia/Tokyo"}));
  reports.clear();
  core.open({0, 0, 100, 40});
  core.finish(-1);
  EXPECT_EQ(reports, reportsOf({"toggled true", "toggled false"}));
}

TEST_F(DropdownCoreTest, RemovalWhileOpenReportsTheClosingOnly) {
  auto dropdown = button({"a", "b"}, "a");
  core.open({0, 0, 100, 40});
  // Destroying the button closes the open menu, which is reported, but picks nothing.
  dropdown.reset();
  EXPECT_EQ(reports, reportsOf({"toggled true", "toggled false"}));
  EXPECT_FALSE(core.isOpen());
  // The menu is already closed, so finish() returns before it reports anything, even for a valid
  // row.
  core.finish(1);
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(DropdownCoreTest, SelectsTheFirstEqualValueAndNothingForAnAbsentOneOrNoItems) {
  // Each temporary button is gone at the end of its statement, before the next one takes the core.
  EXPECT_EQ(button({"x", "y", "x"}, "x")->selectedIndex(), 0);
  EXPECT_EQ(button({"x", "y"}, "z")->selectedIndex(), std::nullopt);
  auto empty = button({}, std::nullopt);
  EXPECT_FALSE(core.enabled());
  core.open({0, 0, 10, 10});
  EXPECT_FALSE(core.isOpen());
  EXPECT_TRUE(reports.empty());
}

TEST_F(DropdownCoreTest, SearchesByLabelAndListsEveryRowAgainWhenCleared) {
  core.setSearchController(&search);
  core.setRows({"UTC", "Europe/Lisbon", "America/Lima", "Asia/Tokyo"}, std::nullopt);
  core.open({0, 0, 100, 40});
  EXPECT_EQ(shown().size(), 4);
  // The comparison ignores case, so "li" finds both "Lisbon" and "Lima".
  search.setText("li");
  EXPECT_EQ(shown(), (QStringList{"Europe/Lisbon", "America/Lima"}));
  search.setText("nowhere");
  EXPECT_TRUE(shown().isEmpty());
  search.setText("");
  EXPECT_EQ(shown().size(), 4);
}

TEST_F(DropdownCoreTest, OnlyTheNewestSearchPassChangesTheList) {
  core.setSearchController(&search);
  core.setRows({"abc", "abd", "axe"}, std::nullopt);
  // Answers for "a" wait on a promise; answers for anything else come at once.
  QPromise<void> slow;
  slow.start();
  QFuture<void> gate = slow.future();
  core.setAsyncMatch([&](int row, const QString& text) -> QCoro::Task<bool> {
    const QString label = core.labels().at(row);
    if (text == QLatin1String("a")) {
      // A copy local to this coroutine is awaited, so several rows could wait on the one gate.
      QFuture<void> wait = gate;
      co_await wait;
    }
    co_return label.startsWith(text);
  });
  search.setText("a");
  core.open({0, 0, 100, 40});  // the first pass, for "a", waits
  search.setText("ab");
  EXPECT_EQ(shown(), (QStringList{"abc", "abd"}));
  // Lets the first pass go on. The events resume it, and it finds a newer generation and publishes
  // nothing.
  slow.finish();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(shown(), (QStringList{"abc", "abd"}));
  // Setting "a" before the opening starts no pass; the opening and "ab" start one each.
  EXPECT_EQ(core.passesStarted(), 2);
}

TEST_F(DropdownCoreTest, FollowsTheButtonOnlyWhenItsTopMovesAndClosesWhenTheWindowTurns) {
  core.setRows({"a", "b"}, 0);
  QSignalSpy moved(&core, &CustomDropdownCore::buttonRectChanged);
  core.open({10, 100, 100, 40});
  core.updateAreaSize({360, 700});
  // Drops the signal that open() itself sent, so that only later moves are counted.
  moved.clear();
  core.updateButtonRect({50, 100, 200, 40});
  EXPECT_EQ(moved.count(), 0);
  core.updateButtonRect({10, 140, 100, 40});
  EXPECT_EQ(moved.count(), 1);
  EXPECT_EQ(core.buttonRect().top(), 140);
  // Still taller than wide, so the menu stays open; 900 x 650 then changes the orientation and
  // closes it.
  core.updateAreaSize({360, 650});
  EXPECT_TRUE(core.isOpen());
  core.updateAreaSize({900, 650});
  EXPECT_FALSE(core.isOpen());
}

}  // namespace
}  // namespace meridale
