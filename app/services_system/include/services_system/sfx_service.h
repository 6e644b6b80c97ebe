#pragma once

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <services/completer.h>

namespace meridale {

// The audio engine under the tick sound. Failures are thrown.
class AudioEngine {
 public:
  using Source = int;
  virtual ~AudioEngine() = default;
  virtual QCoro::Task<void> initialise() = 0;
  virtual QCoro::Task<Source> loadAsset(std::string path) = 0;
  virtual void dispose(Source source) = 0;
  // Starts playing without waiting for the sound to end.
  virtual void play(Source source, double volume) = 0;
};

// The short tick of slider steps: at most one every 26 ms, silent until the engine is ready and
// whenever it is unavailable. Callers never see a failure.
class SfxService {
 public:
  static constexpr const char* kTickAsset = "assets/audio/tick.wav";
  static constexpr std::int64_t kMinSpacingMicros = 26000;

  // `micros` reads a stopwatch started with the service.
  SfxService(std::shared_ptr<AudioEngine> engine, std::function<std::int64_t()> micros);

  // The process-wide service over the engine set before first use (Qt's sound effects
  // otherwise).
  static SfxService& instance();
  static void setDefaultEngine(std::shared_ptr<AudioEngine> engine);

  // Ready: done at once. Loading: waits for that same attempt. Otherwise starts one; a failed
  // attempt is logged and a later call tries again.
  QCoro::Task<void> init();
  void playTick(double volume);

  bool isReady() const { return ready_; }

 private:
  QCoro::Task<void> load(Completer<void> done);

  std::shared_ptr<AudioEngine> engine_;
  std::function<std::int64_t()> micros_;
  std::vector<AudioEngine::Source> sources_;
  std::optional<Completer<void>> pending_;
  bool ready_ = false;
  std::size_t nextIndex_ = 0;
  std::int64_t lastTickMicros_ = -kMinSpacingMicros;
};

}  // namespace meridale
