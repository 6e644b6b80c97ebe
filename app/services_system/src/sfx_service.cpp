/*
 * Plays a short tick through an audio engine, after loading the sound once. init starts a load or
 * joins the one already running, and playTick stays silent until a load has succeeded. A load that
 * fails with a standard exception is logged and not passed on, so a later init tries again.
 */
#include "services_system/sfx_service.h"

#include "services_system/qt_audio_engine.h"

#include <QElapsedTimer>

#include <tazel_logger/tazel_logger.h>

#include <algorithm>

namespace meridale {
namespace {

std::shared_ptr<AudioEngine>& defaultEngine() {
  static std::shared_ptr<AudioEngine> engine;
  return engine;
}

}  // namespace

SfxService::SfxService(std::shared_ptr<AudioEngine> engine, std::function<std::int64_t()> micros)
    : engine_(std::move(engine)), micros_(std::move(micros)) {}

// Matters only before the first instance() call, which takes the engine for good.
void SfxService::setDefaultEngine(std::shared_ptr<AudioEngine> engine) {
  defaultEngine() = std::move(engine);
}

SfxService& SfxService::instance() {
  static SfxService service = [] {
    auto stopwatch = std::make_shared<QElapsedTimer>();
    stopwatch->start();
    auto engine = defaultEngine() ? defaultEngine() : std::make_shared<QtAudioEngine>();
    // The lambda shares ownership of the stopwatch and so keeps it alive; 2500000 ns become 2500
    // µs.
    return SfxService(std::move(engine), [stopwatch] { return stopwatch->nsecsElapsed() / 1000; });
  }();
  return service;
}

QCoro::Task<void> SfxService::init() {
  if (ready_) co_return;
  // The attempt may end before load returns, clearing pending_: wait on our own copy.
  Completer<void> waitingFor;
  if (pending_) {
    waitingFor = *pending_;
  } else {
    // Set before load is called, because load may finish without suspending and clear pending_.
    // Set afterwards, it would keep a finished attempt as pending.
    pending_ = waitingFor;
    load(waitingFor);
  }
  co_await waitingFor.future();
}

QCoro::Task<void> SfxService::load(Completer<void> done) {
  std::vector<AudioEngine::Source> loaded;
  try {
    co_await engine_->initialise();
    auto loading = engine_->loadAsset(kTickAsset);
    loaded.push_back(co_await std::move(loading));
    sources_ = loaded;
    ready_ = true;
  } catch (const std::exception& e) {
    for (const auto source : loaded) {
      try {
        engine_->dispose(source);
      } catch (...) {
      }
    }
    TazelLogger::error<SfxService>("Failed to load audio engine", {.error = LogError::of(e)});
  }
  // Cleared before the waiters are released, so one that calls init again after a failure starts a
  // new attempt.
  pending_.reset();
  done.complete();
}

void SfxService::playTick(double volume) {
  if (!ready_ || sources_.empty()) return;
  const double clamped = std::clamp(volume, 0.0, 1.0);
  // The negated form also turns away NaN, for which the comparison is false.
  if (!(clamped > 0)) return;
  const std::int64_t now = micros_();
  // A tick that comes too soon is dropped, not queued, and does not move the reference time.
  if (now - lastTickMicros_ < kMinSpacingMicros) return;
  lastTickMicros_ = now;
  const auto source = sources_[nextIndex_];
  // Takes the loaded sources in turn; with a single one the index stays at 0.
  nextIndex_ = (nextIndex_ + 1) % sources_.size();
  try {
    engine_->play(source, clamped);
  } catch (const std::exception& e) {
    TazelLogger::info(std::string("SfxService: failed to play tick: ") + e.what());
  }
}

}  // namespace meridale
