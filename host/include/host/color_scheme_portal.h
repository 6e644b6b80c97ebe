#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QVariant>
#include <optional>

namespace meridale {

// The desktop's colour-scheme preference from the desktop portal's settings
// ("org.freedesktop.appearance" "color-scheme": 0 no preference, 1 dark, 2 light), read at
// start and followed as it changes. Without a portal nothing is reported.
class ColorSchemePortal : public QObject {
  Q_OBJECT

 public:
  explicit ColorSchemePortal(QObject* parent = nullptr);

  // Whether the desktop prefers dark; empty until the portal has answered.
  std::optional<bool> prefersDark() const { return prefersDark_; }

 signals:
  void changed(bool prefersDark);

 private slots:
  void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

 private:
  void take(const QVariant& value);

  std::optional<bool> prefersDark_;
};

}  // namespace meridale
