#pragma once

#include <QObject>
#include <QString>

namespace meridale {

// Holds a dropdown's search text; the caller's search field is bound to it and the open menu
// searches again on every change.
class DropdownSearchController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

 public:
  using QObject::QObject;
  QString text() const { return text_; }
  void setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    emit textChanged();
  }

 signals:
  void textChanged();

 private:
  QString text_;
};

}  // namespace meridale
