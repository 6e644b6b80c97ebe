// What a screen reader reads of the program: the built program as a process of its own on the
// journey's home, the desktop's accessibility bus (AT-SPI) read from outside by
// host/harness/atspi_tree, as the reader would walk it.

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <algorithm>
#include <iostream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "journey.h"

namespace meridale::journeys {
namespace {

using nlohmann::json;

bool hasState(const json& node, const char* state) {
  for (const json& s : node.value("states", json::array()))
    if (s == state) return true;
  return false;
}

// The roles a user acts on (and fields, "text" that is editable): each needs a name to be told
// apart.
bool isControl(const json& node) {
  const std::string role = node.value("role", "");
  if (role == "text" && hasState(node, "editable")) return true;
  static const char* const kControls[] = {
      "push button", "toggle button", "check box", "radio button", "link",
      "list item",   "slider",        "menu item", "combo box",    "entry",
      "spin button", "password text", "page tab"};
  for (const char* control : kControls)
    if (role == control) return true;
  return false;
}

std::string spoken(const json& node) {
  return node.value("role", "") + " \"" + node.value("name", "") + "\"";
}

// What date(1) prints with `format` for `when` in `zone`, over the system's zone rules.
std::string dateIn(const QString& zone, const QString& when, const QString& format) {
  QProcess date;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("TZ", zone);
  date.setProcessEnvironment(environment);
  date.start("date", {"-d", when, format});
  date.waitForFinished();
  return date.readAllStandardOutput().trimmed().toStdString();
}

// The time in `zone` a minute ago, now and in a minute, as date(1) prints it with `format`.
std::vector<std::string> localTimes(const char* zone, const char* format) {
  std::vector<std::string> times;
  for (const char* at : {"-1 minute", "now", "+1 minute"}) {
    times.push_back(
        dateIn(QString::fromLatin1(zone), QString::fromLatin1(at), QString::fromLatin1(format)));
  }
  return times;
}

// The offset from UTC in `zone` `inMinutes` from now, in minutes, as date(1) prints it over the
// system's zone rules.
int offsetMinutes(const QString& zone, int inMinutes = 0) {
  const std::string z =
      dateIn(zone, QStringLiteral("%1 minutes").arg(inMinutes), QStringLiteral("+%z"));  // "+0545"
  const int minutes = std::stoi(z.substr(1, 2)) * 60 + std::stoi(z.substr(3, 2));
  return z[0] == '-' ? -minutes : minutes;
}

// What each slider of `nodes` says, in reading order.
std::vector<std::string> sliderTexts(const std::vector<json>& nodes) {
  std::vector<std::string> texts;
  for (const json& node : nodes)
    if (node.value("role", "") == "slider") texts.push_back(node.value("name", ""));
  return texts;
}

// The zone of each slider of `nodes`, in reading order: the one of `zones` that the list item
// holding it names.
std::vector<QString> sliderZones(const std::vector<json>& nodes, const QStringList& zones) {
  std::vector<QString> found;
  QString zone;
  for (const json& node : nodes) {
    if (node.value("role", "") == "list item") {
      zone.clear();
      for (const QString& z : zones)
        if (node.value("name", "").find(", " + z.toStdString() + ", ") != std::string::npos)
          zone = z;
    }
    if (node.value("role", "") == "slider") found.push_back(zone);
  }
  return found;
}

class ScreenReaderJourney : public Journey {
 protected:
  // The program on its own, on this journey's home, with its accessibility always on.
  void startOwnProcess(const QStringList& extraEnvironment = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    for (const QString& pair : extraEnvironment)
      environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
    program_.setProcessEnvironment(environment);
    program_.setProcessChannelMode(QProcess::ForwardedChannels);
    program_.start(MERIDALE_PROGRAM, {});
    ASSERT_TRUE(program_.waitForStarted());
  }
  void TearDown() override {
    if (program_.state() != QProcess::NotRunning) {
      program_.terminate();
      if (!program_.waitForFinished(10000)) {
        program_.kill();
        program_.waitForFinished();
      }
    }
    Journey::TearDown();
  }
  // The program's visible main window (not its tray icon's); its id for xdotool, "" when none
  // comes.
  QString programWindow() {
    const QString pid = QString::number(program_.processId());
    QString found;
    waitFor([&] {
      found = runTool("xdotool", {"search", "--onlyvisible", "--pid", pid, "--name", "^Meridale"})
                  .section('\n', 0, 0);
      return !found.isEmpty();
    });
    return found;
  }
  // Keys typed into the program's window, as a user types them.
  void typeKeys(const QString& window, const QStringList& keys) {
    QStringList arguments{"windowactivate",   "--sync",  window, "key",
                          "--clearmodifiers", "--delay", "120"};
    arguments += keys;
    runTool("xdotool", arguments);
  }
  // The tree the program shows the desktop's accessibility bus, its showing nodes in reading
  // order.
  // With `focusedOnly`, only the node that has the keyboard focus (a quicker walk).
  std::vector<json> readTree(bool focusedOnly = false) {
    QProcess reader;
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader.start(QStringLiteral(MERIDALE_ATSPI_TREE),
                 {QString::number(program_.processId()), QStringLiteral("60"),
                  focusedOnly ? QStringLiteral("--focused") : QString()});
    [&] {
      ASSERT_TRUE(reader.waitForFinished(120000)) << "the tree's read did not end";
      ASSERT_EQ(reader.exitCode(), 0) << "the tree could not be read";
    }();
    if (HasFatalFailure()) return {};
    const json tree = json::parse(reader.readAllStandardOutput().toStdString(), nullptr, false);
    if (tree.is_discarded() || !tree.contains("nodes")) {
      ADD_FAILURE() << "the reader's output is no tree";
      return {};
    }
    return tree["nodes"].get<std::vector<json>>();
  }
  // Every control of `nodes` has a name.
  void expectEveryControlNamed(const std::vector<json>& nodes, const char* page) {
    std::vector<std::string> unnamed;
    int controls = 0;
    for (const json& node : nodes) {
      if (!isControl(node)) continue;
      ++controls;
      std::string name = node.value("name", "");
      name.erase(0, name.find_first_not_of(" \t\n"));
      if (name.empty()) unnamed.push_back(spoken(node));
    }
    EXPECT_GT(controls, 0) << page;
    std::string which;
    for (const std::string& control : unnamed) which += (which.empty() ? "" : "; ") + control;
    EXPECT_TRUE(unnamed.empty()) << page << ": " << unnamed.size() << " of " << controls
                                 << " controls without a name: " << which;
  }
  void dump(const std::vector<json>& nodes) {
    for (const json& node : nodes)
      std::cout << std::string(2 * node.value("depth", 0), ' ') << spoken(node) << ' '
                << node.value("description", "") << ' ' << node.value("value", json()).dump()
                << '\n';
  }

  QProcess program_;
};

TEST_F(ScreenReaderJourney, HomeReadsAsAListOfNamedCards) {
  reachHome("Ada", "Europe/Lisbon",
            {{"tokyo", "Aiko", "Asia/Tokyo", 35.68, 139.69, {}},
             {"york", "Ben", "America/New_York", 40.71, -74.0, {}}});
  ASSERT_FALSE(HasFatalFailure());
  dismissSigns(5000);
  stopProgram();

  startOwnProcess();
  ASSERT_FALSE(HasFatalFailure());
  const QString window = programWindow();
  ASSERT_FALSE(window.isEmpty());
  // Home is read once its cards are.
  std::vector<json> nodes;
  ASSERT_TRUE(waitFor([&] {
    nodes = readTree();
    return std::count_if(nodes.begin(), nodes.end(),
                         [](const json& n) { return n.value("role", "") == "list item"; }) >= 3;
  })) << "no cards in the tree";
  expectEveryControlNamed(nodes, "home");

  // Each card: a list item in a list, named by its entity, its place and its local time (Debian's
  // zone rules through date(1)), holding a slider whose name is that time in 24 hours and whose
  // value is it as the minute of the day, within the slider's range.
  struct Card {
    const char* name;
    const char* zone;
  };
  for (const Card card : {Card{"Aiko", "Asia/Tokyo"}, Card{"Ben", "America/New_York"},
                          Card{"Ada", "Europe/Lisbon"}}) {
    SCOPED_TRACE(card.name);
    const auto item = std::find_if(nodes.begin(), nodes.end(), [&](const json& n) {
      return n.value("role", "") == "list item" &&
             n.value("name", "").rfind(std::string(card.name) + ", ", 0) == 0;
    });
    ASSERT_NE(item, nodes.end()) << "no list item named by " << card.name;
    const std::string name = item->value("name", "");
    EXPECT_NE(name.find(std::string(", ") + card.zone + ", "), std::string::npos) << name;
    // The list it lies in: the nearest node above it that is less deep.
    const int depth = item->value("depth", 0);
    auto parent = std::make_reverse_iterator(item);
    while (parent != nodes.rend() && parent->value("depth", 0) >= depth) ++parent;
    ASSERT_NE(parent, nodes.rend());
    EXPECT_EQ(parent->value("role", ""), "list") << name << " lies in a " << spoken(*parent);

    const std::vector<std::string> clock = localTimes(card.zone, "+%-I:%M");
    EXPECT_TRUE(std::any_of(clock.begin(), clock.end(),
                            [&](const std::string& t) { return name.find(t) != name.npos; }))
        << name << " does not say " << clock[1];

    const auto slider = std::find_if(item + 1, nodes.end(), [&](const json& n) {
      return n.value("depth", 0) <= depth || n.value("role", "") == "slider";
    });
    ASSERT_TRUE(slider != nodes.end() && slider->value("role", "") == "slider")
        << name << " holds no slider";
    const std::string text = slider->value("name", "");
    const std::vector<std::string> hours = localTimes(card.zone, "+%H:%M");
    EXPECT_TRUE(std::find(hours.begin(), hours.end(), text) != hours.end())
        << "the slider says \"" << text << "\", not " << hours[1];
    ASSERT_TRUE(slider->contains("value")) << "the slider offers no value";
    const json& value = (*slider)["value"];
    const double minute = std::stoi(text.substr(0, 2)) * 60 + std::stoi(text.substr(3, 2));
    EXPECT_EQ(value.value("current", -1.0), minute) << value.dump();
    EXPECT_EQ(value.value("minimum", -1.0), 0.0) << value.dump();
    EXPECT_EQ(value.value("maximum", -1.0), 1439.0) << value.dump();
  }

  // By keys: Tab to Aiko's card (the reader follows the focus), two steps right pin a later
  // time, which every card's slider then reads as its value and name.
  const auto focusedAiko = [](const std::vector<json>& tree) {
    return std::any_of(tree.begin(), tree.end(), [](const json& n) {
      return n.value("role", "") == "list item" && hasState(n, "focused") &&
             n.value("name", "").rfind("Aiko, ", 0) == 0;
    });
  };
  // The search field and the four tools come first: four Tabs at once, then one by one.
  typeKeys(window, {"Tab", "Tab", "Tab", "Tab"});
  for (int i = 0; i < 12 && !focusedAiko(nodes); ++i) {
    typeKeys(window, {"Tab"});
    nodes = readTree(true);
    ASSERT_FALSE(HasFatalFailure());
  }
  ASSERT_TRUE(focusedAiko(nodes)) << "Tab never reached Aiko's card";
  // The live times before, from one minute: a read the minute turned in the middle of gives
  // the first cards the old minute and the last the new one, so two reads must agree.
  std::vector<std::string> before;
  for (int read = 0; read < 3; ++read) {
    nodes = readTree();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> again = sliderTexts(nodes);
    if (again == before) break;
    before = again;
  }
  ASSERT_EQ(before.size(), 3u);
  typeKeys(window, {"Right", "Right"});
  ASSERT_TRUE(waitFor([&] {
    nodes = readTree();
    return sliderTexts(nodes) != before;
  })) << "the sliders still read "
      << before.front();
  const std::vector<std::string> after = sliderTexts(nodes);
  ASSERT_EQ(after.size(), before.size());
  for (const json& node : nodes) {
    if (node.value("role", "") != "slider") continue;
    const std::string text = node.value("name", "");
    ASSERT_EQ(text.size(), 5u) << text;
    EXPECT_EQ(node["value"].value("current", -1.0),
              std::stoi(text.substr(0, 2)) * 60 + std::stoi(text.substr(3, 2)))
        << text;
  }
  // Each slider moved by the same time: a time pinned is shared by all. Tokyo keeps one offset
  // all year, so its clock moved by the time itself; a clock set forward or back in between
  // (New York's or Lisbon's within the hour before their change) moved by that much more.
  const auto minutes = [](const std::string& t) {
    return std::stoi(t.substr(0, 2)) * 60 + std::stoi(t.substr(3, 2));
  };
  const std::vector<QString> zones =
      sliderZones(nodes, {"Asia/Tokyo", "America/New_York", "Europe/Lisbon"});
  const auto tokyo = std::find(zones.begin(), zones.end(), QStringLiteral("Asia/Tokyo"));
  ASSERT_NE(tokyo, zones.end()) << "no slider on Aiko's card";
  const std::size_t reference = static_cast<std::size_t>(tokyo - zones.begin());
  const int moved = (minutes(after[reference]) - minutes(before[reference]) + 1440) % 1440;
  EXPECT_GT(moved, 0);
  for (size_t i = 0; i < after.size(); ++i) {
    ASSERT_FALSE(zones[i].isEmpty()) << "slider " << i << " lies on no card of the three";
    const int reset = offsetMinutes(zones[i], moved) - offsetMinutes(zones[i]);
    EXPECT_EQ((minutes(after[i]) - minutes(before[i]) + 1440) % 1440, (moved + reset + 1440) % 1440)
        << zones[i].toStdString() << ": " << before[i] << " -> " << after[i];
  }
  if (HasFailure()) dump(nodes);
}

// Home's first-use sign stands over the page and dims it: a screen reader reaches it first in
// the window, before the search, the tools and the cards it covers, by its title and its text,
// with its Dismiss in it.
TEST_F(ScreenReaderJourney, HomesFirstUseSignIsReadBeforeThePageItStandsOver) {
  reachHome("Ada", "Europe/Lisbon", {{"tokyo", "Aiko", "Asia/Tokyo", 35.68, 139.69, {}}});
  ASSERT_FALSE(HasFatalFailure());
  // Left up, the sign comes again as the program starts again.
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("signDismiss")) != nullptr; }, 10000))
      << "no sign on home";
  stopProgram();

  startOwnProcess();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_FALSE(programWindow().isEmpty());
  std::vector<json> nodes;
  const auto find = [&](const char* role, const std::string& prefix) {
    return std::find_if(nodes.begin(), nodes.end(), [&](const json& n) {
      return n.value("role", "") == role && n.value("name", "").rfind(prefix, 0) == 0;
    });
  };
  ASSERT_TRUE(waitFor([&] {
    nodes = readTree();
    return find("push button", "Dismiss") != nodes.end() &&
           find("list item", "Aiko, ") != nodes.end();
  })) << "no sign over home in the tree";
  // The sign: what holds its Dismiss; the window: the frame.
  const auto dismiss = find("push button", "Dismiss");
  auto sign = std::make_reverse_iterator(dismiss);
  while (sign != nodes.rend() && sign->value("depth", 0) >= dismiss->value("depth", 0)) ++sign;
  ASSERT_NE(sign, nodes.rend());
  const auto signAt = std::prev(sign.base());
  const auto frame = find("frame", "Meridale");
  ASSERT_NE(frame, nodes.end());
  EXPECT_FALSE(signAt->value("name", "").empty()) << "the sign is read without its title";
  EXPECT_FALSE(signAt->value("description", "").empty()) << "the sign is read without its text";
  EXPECT_EQ(signAt, std::next(frame)) << "the window's first node is " << spoken(*std::next(frame))
                                      << ", not the sign " << spoken(*signAt);
  // Everything else the reader can act on comes after the sign's own controls.
  for (auto node = std::next(frame); node != nodes.end(); ++node) {
    if (!isControl(*node) || node == dismiss) continue;
    const bool inSign =
        node > signAt && node->value("depth", 0) > signAt->value("depth", 0) && node < dismiss;
    EXPECT_TRUE(inSign || node > dismiss) << spoken(*node) << " is read before the sign";
  }
  if (HasFailure()) dump(nodes);
}

// A tag group's card, shown once the tag's chip is clicked as a user clicks it: its slider says
// the group's average and median times and stands at the average. Lisbon's viewer with Tokyo
// and New York: in winter the offsets from Lisbon are -5, 0 and 9 hours, which average 1 hour
// 20 minutes, in summer -5, 0 and 8 (1 hour), and in the weeks New York's clocks change before
// Lisbon's -4, 0 and 9 (1 hour 40); the median is 0. So the slider says Lisbon's time that
// average on and Lisbon's time (offsets and times from date(1) over the system's zone rules).
TEST_F(ScreenReaderJourney, AGroupSliderSaysItsAverageAndMedian) {
  reachHome("Ada", "Europe/Lisbon",
            {{"tokyo", "Aiko", "Asia/Tokyo", 35.68, 139.69, {"team"}},
             {"york", "Ben", "America/New_York", 40.71, -74.0, {"team"}}});
  ASSERT_FALSE(HasFatalFailure());
  dismissSigns(5000);
  stopProgram();

  startOwnProcess();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_FALSE(programWindow().isEmpty());
  std::vector<json> nodes;
  const auto chipOf = [](const std::vector<json>& tree) {
    return std::find_if(tree.begin(), tree.end(), [](const json& n) {
      return n.value("name", "") == "team" && n.contains("extents");
    });
  };
  ASSERT_TRUE(waitFor([&] {
    nodes = readTree();
    return chipOf(nodes) != nodes.end();
  })) << "no chip of the tag";
  const std::vector<int> box = (*chipOf(nodes))["extents"].get<std::vector<int>>();
  ASSERT_EQ(box.size(), 4u);
  runTool("xdotool", {"mousemove", "--sync", QString::number(box[0] + box[2] / 2),
                      QString::number(box[1] + box[3] / 2), "click", "1"});
  const auto groupSlider = [](const std::vector<json>& tree) {
    return std::find_if(tree.begin(), tree.end(), [](const json& n) {
      return n.value("role", "") == "slider" && n.value("name", "").rfind("Average ", 0) == 0;
    });
  };
  ASSERT_TRUE(waitFor([&] {
    nodes = readTree();
    return groupSlider(nodes) != nodes.end();
  })) << "no slider says an average";
  // The card's Average | Median choice is read by its words, as the slider is.
  expectEveryControlNamed(nodes, "home with a tag's group");
  for (const char* segment : {"Average", "Median"}) {
    EXPECT_TRUE(std::any_of(
        nodes.begin(), nodes.end(),
        [segment](const json& n) { return n.value("name", "") == segment && isControl(n); }))
        << "no control named \"" << segment << "\"";
  }
  const json& slider = *groupSlider(nodes);
  const std::string text = slider.value("name", "");
  const std::vector<std::string> median = localTimes("Europe/Lisbon", "+%H:%M");
  const int lisbon = offsetMinutes(QStringLiteral("Europe/Lisbon"));
  const int average = (offsetMinutes(QStringLiteral("Asia/Tokyo")) - lisbon +
                       offsetMinutes(QStringLiteral("America/New_York")) - lisbon) /
                      3;
  bool matched = false;
  for (const char* at : {"-1 minute", "now", "+1 minute"}) {
    const std::string averageTime =
        dateIn(QStringLiteral("Europe/Lisbon"),
               QStringLiteral("%1 %2 minutes").arg(at).arg(average), QStringLiteral("+%H:%M"));
    for (const std::string& m : median) {
      if (text != "Average " + averageTime + ", Median " + m) continue;
      matched = true;
      const double minute =
          std::stoi(averageTime.substr(0, 2)) * 60 + std::stoi(averageTime.substr(3, 2));
      EXPECT_EQ(slider["value"].value("current", -1.0), minute) << slider["value"].dump();
    }
  }
  EXPECT_TRUE(matched) << "the group's slider says \"" << text << "\", not \"Average "
                       << "(Lisbon's time + " << average << " min), Median " << median[1] << "\"";
  if (HasFailure()) dump(nodes);
}

// At scale factors 1.5 and 2 on the 1600 x 900 screen the window lies wholly in the desktop's
// work area, the own card at its foot lies in the window,
// and the settings' last control, reached by Tab, is scrolled into it.
TEST_F(ScreenReaderJourney, AtLargeScaleFactorsTheWindowAndItsPagesFitTheWorkArea) {
  reachHome();
  ASSERT_FALSE(HasFatalFailure());
  dismissSigns(5000);
  stopProgram();
  // x, y, width, height of the work area, from the window manager.
  const QStringList area =
      runTool("xprop", {"-root", "_NET_WORKAREA"}).section('=', 1).split(',', Qt::SkipEmptyParts);
  ASSERT_GE(area.size(), 4);
  const QRect workArea(area[0].trimmed().toInt(), area[1].trimmed().toInt(),
                       area[2].trimmed().toInt(), area[3].trimmed().toInt());
  // The window's own 700 pixels of height are 1050 at 1.5 and 1400 at 2: more than the screen.
  ASSERT_LT(workArea.height(), 1050);

  for (const char* factor : {"1.5", "2"}) {
    SCOPED_TRACE(factor);
    startOwnProcess({QStringLiteral("QT_SCALE_FACTOR=") + factor});
    ASSERT_FALSE(HasFatalFailure());
    const QString window = programWindow();
    ASSERT_FALSE(window.isEmpty());
    std::vector<json> nodes;
    ASSERT_TRUE(waitFor([&] {
      nodes = readTree();
      return std::any_of(nodes.begin(), nodes.end(), [](const json& n) {
        return n.value("role", "") == "list item" && n.value("name", "").rfind("Ada, ", 0) == 0;
      });
    })) << "no own card in the tree";
    QMap<QString, int> geometry;
    for (const QString& line : runTool("xdotool", {"getwindowgeometry", "--shell", window})
                                   .split('\n', Qt::SkipEmptyParts))
      geometry[line.section('=', 0, 0)] = line.section('=', 1).toInt();
    const QRect frame(geometry["X"], geometry["Y"], geometry["WIDTH"], geometry["HEIGHT"]);
    EXPECT_TRUE(workArea.contains(frame))
        << "the window " << describe(frame) << " leaves the work area " << describe(workArea);
    const auto box = [](const json& node) {
      const std::vector<int> e = node.value("extents", std::vector<int>{0, 0, 0, 0});
      return QRect(e[0], e[1], e[2], e[3]);
    };
    // The boxes the reader gets, in the one measure it gives them all.
    const auto frameNode = std::find_if(
        nodes.begin(), nodes.end(), [](const json& n) { return n.value("role", "") == "frame"; });
    ASSERT_NE(frameNode, nodes.end());
    const QRect readFrame = box(*frameNode);
    const auto own = std::find_if(nodes.begin(), nodes.end(), [](const json& n) {
      return n.value("role", "") == "list item" && n.value("name", "").rfind("Ada, ", 0) == 0;
    });
    EXPECT_TRUE(readFrame.contains(box(*own)))
        << "the own card " << describe(box(*own)) << " lies outside the window "
        << describe(readFrame);

    // The settings by Ctrl+, ; Tab to "Log out", the last of the page, which comes into view.
    typeKeys(window, {"ctrl+comma"});
    const auto logOut = [](const std::vector<json>& tree) {
      return std::find_if(tree.begin(), tree.end(), [](const json& n) {
        return n.value("role", "") == "push button" && n.value("name", "") == "Log out";
      });
    };
    // Out of view, "Log out" is no showing node, as a reader skips it; Tab brings it.
    ASSERT_TRUE(waitFor([&] {
      nodes = readTree();
      return std::any_of(nodes.begin(), nodes.end(), [](const json& n) {
        return n.value("role", "") == "frame" && n.value("name", "") == "Meridale | Settings";
      });
    })) << "no settings page";
    const auto focusedLogOut = [&] {
      return logOut(nodes) != nodes.end() && hasState(*logOut(nodes), "focused");
    };
    // The back button and nine rows come first: eight Tabs at once, then one by one.
    typeKeys(window, {"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab"});
    for (int i = 0; i < 20 && !focusedLogOut(); ++i) {
      typeKeys(window, {"Tab"});
      nodes = readTree(true);
      ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_TRUE(focusedLogOut()) << "Tab never reached Log out";
    QTest::qWait(600);  // the scroll to it
    nodes = readTree();
    ASSERT_NE(logOut(nodes), nodes.end());
    EXPECT_TRUE(readFrame.contains(box(*logOut(nodes))))
        << "Log out " << describe(box(*logOut(nodes))) << " lies outside the window "
        << describe(readFrame);
    if (HasFailure()) dump(nodes);
    runTool("scrot", {"--overwrite",
                      QStringLiteral("%1/journeys/ScreenReaderJourney_scale_%2.png")
                          .arg(qEnvironmentVariable("MERIDALE_SCREENSHOT_DIR", QDir::currentPath()),
                               factor)});
    typeKeys(window, {"alt+F4"});
    ASSERT_TRUE(program_.waitForFinished(20000)) << "closing the window did not end the program";
  }
}

}  // namespace
}  // namespace meridale::journeys
