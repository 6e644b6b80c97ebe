#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickItem>
#include <QVariant>

#include <optional>

namespace meridale {

// Placed around the whole application: turns the latest announced page title into the
// application-switcher description ("Meridale | Home"), with the theme's on-surface colour, and
// sends it again whenever the theme changes. Titles announced before it is inserted are lost.
class SystemTitleHandler : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant title READ title NOTIFY titleChanged)
  Q_PROPERTY(QString label READ label NOTIFY titleChanged)

 public:
  explicit SystemTitleHandler(QQuickItem* parent = nullptr);
  ~SystemTitleHandler() override;

  QVariant title() const { return title_ ? QVariant(*title_) : QVariant(); }
  QString label() const;

 protected:
  void componentComplete() override;

 signals:
  void titleChanged();

 private:
  void updateTitle();

  std::optional<QString> title_;
  int subscription_ = 0;
};

}  // namespace meridale
