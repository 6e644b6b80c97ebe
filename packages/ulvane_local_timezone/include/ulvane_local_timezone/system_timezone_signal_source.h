#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "ulvane_local_timezone/timezone_signals.h"

namespace meridale {

// Linux's change signals: a file watch on /etc/localtime and /etc/timezone (and their folder,
// since tools replace the link rather than write through it), and the timedate1 service's
// property change on the system bus where there is one. A signal goes out only when what the
// files say actually changed, so one change sends one signal however many notices arrive.
class SystemTimezoneSignalSource final : public TimezoneSignalSource {
 public:
  struct Options {
    QString localtimePath = QStringLiteral("/etc/localtime");
    QString timezonePath = QStringLiteral("/etc/timezone");
    bool watchFiles = true;
    bool useSystemBus = true;
    // Another bus to hear timedate1 on; empty means the system bus.
    QString busAddress;
  };

  SystemTimezoneSignalSource();
  explicit SystemTimezoneSignalSource(Options options);
  ~SystemTimezoneSignalSource() override;

  void listen(std::function<void()> onSignal) override;
  void cancel() override;

 private:
  class Watch;
  Options options_;
  std::unique_ptr<Watch> watch_;
};

}  // namespace meridale
