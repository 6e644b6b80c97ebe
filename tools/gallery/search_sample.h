#pragma once

#include <QObject>
#include <QQmlEngine>

namespace meridale {

// Gives the gallery's search views a place search that answers at once from a few fixed
// places, and no pause after typing, so the online results are there in the first frame.
class SearchSample : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  // `searchState` is a LocationSearchViewState.
  Q_INVOKABLE void attach(QObject* searchState);
};

}  // namespace meridale
