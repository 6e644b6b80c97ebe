#pragma once

#include <optional>

#include <QDBusVariant>
#include <QObject>
#include <QVariant>

namespace meridale {

// The desktop's light or dark preference, from the desktop portal's "color-scheme" setting
// (Qt 6.4 has no colour-scheme API of its own). Without a portal the desktop counts as light.
class PortalColorScheme : public QObject {
  Q_OBJECT

 public:
  explicit PortalColorScheme(QObject* parent = nullptr);

  // Asks the portal once (the answer arrives later) and follows its change signal; false when the
  // session bus has no portal.
  bool start();
  bool prefersDark() const { return prefersDark_; }

  // The portal's value (1 prefers dark, 2 prefers light, 0 no preference), possibly wrapped in
  // nested variants as older portals send it: dark or not, none when it is no number.
  static std::optional<bool> prefersDarkFrom(const QVariant& value);

 signals:
  void prefersDarkChanged(bool dark);

 private slots:
  void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

 private:
  void take(const QVariant& value);
  bool prefersDark_ = false;
};

}  // namespace meridale
