/*
 * Plays short sounds through QSoundEffect. loadAsset waits until an effect is ready, stores it and
 * hands out a number, by which play and dispose find it again. The engine owns the effects.
 */
#include "services_system/qt_audio_engine.h"

#include <qcorosignal.h>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QUrl>

#include <stdexcept>

namespace meridale {

QCoro::Task<void> QtAudioEngine::initialise() {
  if (QMediaDevices::audioOutputs().isEmpty()) {
    throw std::runtime_error("No audio output device");
  }
  co_return;
}

QCoro::Task<AudioEngine::Source> QtAudioEngine::loadAsset(std::string path) {
  auto effect = std::make_unique<QSoundEffect>();
  QSoundEffect* loading = effect.get();
  loading->setSource(QUrl(QStringLiteral("qrc:/") + QString::fromStdString(path)));
  // The status is checked again after each change, because a change can also lead from Null to
  // Loading.
  while (loading->status() == QSoundEffect::Loading || loading->status() == QSoundEffect::Null) {
    co_await qCoro(loading, &QSoundEffect::statusChanged);
  }
  // On failure the local pointer frees the effect, and no number is used up.
  if (loading->status() != QSoundEffect::Ready) {
    throw std::runtime_error("Could not load " + path);
  }
  const Source source = nextSource_++;
  effects_.emplace(source, std::move(effect));
  co_return source;
}

// An unknown number is ignored here, whereas play throws for it.
void QtAudioEngine::dispose(Source source) {
  effects_.erase(source);
}

void QtAudioEngine::play(Source source, double volume) {
  const auto found = effects_.find(source);
  if (found == effects_.end()) throw std::invalid_argument("Unknown sound source");
  found->second->setVolume(static_cast<float>(volume));
  found->second->play();
}

}  // namespace meridale
