/*
 * Tests a service that plays a short tick through an audio engine, using a fake engine that
 * records calls and a clock the test sets. Starting the service starts the engine, which a gate
 * can hold back, and then loads one asset. Ticks asked for before that are dropped; later ones are
 * spaced out and their volume is limited. The last test uses the real Qt engine on machines
 * without an audio output.
 */
#include "services_system/sfx_service.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>

#include "services_system/qt_audio_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace meridale {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

class FakeAudioEngine final : public AudioEngine {
 public:
  QCoro::Task<void> initialise() override {
    ++initialisations;
    if (!available) throw std::runtime_error("no audio device");
    // The copy shares its state with the gate, so completing the gate in a test resumes a start
    // that is already waiting.
    const Completer<void> waiting = gate;
    co_await waiting.future();
  }
  QCoro::Task<Source> loadAsset(std::string path) override {
    loaded.push_back(path);
    // An arbitrary handle: finding 7 in the played list shows that the service plays the source it
    // loaded.
    co_return 7;
  }
  void dispose(Source) override {}
  void play(Source source, double volume) override { played.emplace_back(source, volume); }

  bool available = true;
  Completer<void> gate;  // completes the engine's start
  int initialisations = 0;
  std::vector<std::string> loaded;
  std::vector<std::pair<Source, double>> played;
};

class SfxServiceTest : public ::testing::Test {
 protected:
  // The lambda reads the member at each call, so a test moves time by setting it. The engine is
  // declared before the service because this initialiser already uses it.
  SfxServiceTest() : sfx(engine, [this] { return micros; }) {}

  std::shared_ptr<FakeAudioEngine> engine = std::make_shared<FakeAudioEngine>();
  std::int64_t micros = 0;
  SfxService sfx;
};

TEST_F(SfxServiceTest, LoadsOnceAndDropsTicksUntilReady) {
  // Both starts are pending at once, yet the engine is started once and the asset loaded once.
  auto first = sfx.init();
  auto second = sfx.init();
  sfx.playTick(1);
  EXPECT_EQ(engine->initialisations, 1);
  engine->gate.complete();
  QCoro::waitFor(std::move(first));
  QCoro::waitFor(std::move(second));
  EXPECT_TRUE(sfx.isReady());
  EXPECT_THAT(engine->loaded, ElementsAre("assets/audio/tick.wav"));
  EXPECT_TRUE(engine->played.empty());
  sfx.playTick(0.5);  // the first tick after start plays at once
  EXPECT_THAT(engine->played, ElementsAre(Pair(7, 0.5)));
}

TEST_F(SfxServiceTest, SpacesTicksAndClampsVolume) {
  engine->gate.complete();
  QCoro::waitFor(sfx.init());
  micros = 1'000'000;
  sfx.playTick(1.7);
  // Time reaches 1,025,999, one microsecond too early, and then 1,026,000. Neither the refused
  // tick nor the silent ones restart the gap, or the last tick would be refused as well.
  micros += 25'999;
  sfx.playTick(1);  // too soon
  micros += 1;
  sfx.playTick(0);  // silent, and not a tick
  sfx.playTick(-3);
  sfx.playTick(0.25);  // 26 ms after the last one played
  EXPECT_THAT(engine->played, ElementsAre(Pair(7, 1.0), Pair(7, 0.25)));
}

TEST_F(SfxServiceTest, UnavailableEngineStaysSilentAndLaterInitTriesAgain) {
  engine->available = false;
  // The engine's exception does not reach the caller, and the failed start is not kept, since the
  // second init must reach the engine again.
  QCoro::waitFor(sfx.init());
  EXPECT_FALSE(sfx.isReady());
  sfx.playTick(1);
  EXPECT_TRUE(engine->played.empty());
  engine->available = true;
  engine->gate.complete();
  QCoro::waitFor(sfx.init());
  EXPECT_EQ(engine->initialisations, 2);
  EXPECT_TRUE(sfx.isReady());
}

}  // namespace
}  // namespace meridale

namespace meridale {
namespace {

TEST(QtAudioEngine, BundlesTheTickAndStaysSilentWithoutAnOutput) {
  EXPECT_TRUE(QFile::exists(QStringLiteral(":/assets/audio/tick.wav")));
  // The silent path can be checked only where no output exists; the bundled file has been checked
  // by then in either case.
  if (!QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "this machine has audio";
  SfxService sfx(std::make_shared<QtAudioEngine>(), [] { return std::int64_t{0}; });
  QCoro::waitFor(sfx.init());
  EXPECT_FALSE(sfx.isReady());
  sfx.playTick(1);
}

}  // namespace
}  // namespace meridale
