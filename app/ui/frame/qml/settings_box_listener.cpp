#include "frame/settings_box_listener.h"

#include "frame/frame_context.h"

namespace meridale {

SettingsBoxListener::SettingsBoxListener(QObject* parent) : QObject(parent) {}

void SettingsBoxListener::setKeys(const QStringList& keys) {
  if (keys_ == keys) return;
  keys_ = keys;
  emit keysChanged();
}

void SettingsBoxListener::componentComplete() {
  // Subscribed once inserted, as the views' state does; gone with this object.
  connect(FrameContext::instance(), &FrameContext::settingKeyChanged, this,
          [this](const QString& key) {
            if (!keys_.isEmpty() && !keys_.contains(key)) return;
            ++revision_;
            emit settingsChanged(key);
          });
}

}  // namespace meridale
