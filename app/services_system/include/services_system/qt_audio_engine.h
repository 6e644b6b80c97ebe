#pragma once

#include <QSoundEffect>

#include <map>
#include <memory>

#include "services_system/sfx_service.h"

namespace meridale {

// The audio engine over Qt's sound effects, playing the application's bundled assets. Without an
// audio output (a build machine) it reports itself unavailable.
class QtAudioEngine final : public AudioEngine {
 public:
  QCoro::Task<void> initialise() override;
  QCoro::Task<Source> loadAsset(std::string path) override;
  void dispose(Source source) override;
  void play(Source source, double volume) override;

 private:
  std::map<Source, std::unique_ptr<QSoundEffect>> effects_;
  Source nextSource_ = 0;
};

}  // namespace meridale
