#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace meridale {

// Notices newer zone rules installed while the program runs (a distribution's tzdata update)
// and moves the world map onto them (WorldMap::followRules). The system's zone folder is watched
// by the file system's change notices, so nothing wakes the process in between; where those are
// unavailable it is looked at once a minute. UI thread only.
class ZoneRulesWatcher {
 public:
  struct Listener {
    // Told just before the rules change, while every location still has its old ones.
    std::function<void()> before;
    // Told once every location has its new rules.
    std::function<void()> after;
  };
  using ListenerId = std::uint64_t;

  static ZoneRulesWatcher& shared();
  ~ZoneRulesWatcher();

  // Starts watching the system's zone folder; later calls do nothing unless that folder moved.
  void start();
  ListenerId addListener(Listener listener);
  void removeListener(ListenerId id);

  // Looks at the system's zone files now; true when the rules in use changed (the listeners
  // were told).
  bool check();

 private:
  ZoneRulesWatcher();
  struct Watch;
  std::unique_ptr<Watch> watch_;
  ListenerId nextId_ = 1;
  std::vector<std::pair<ListenerId, Listener>> listeners_;
};

}  // namespace meridale
