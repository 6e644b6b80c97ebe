import QtQuick

// The application's root view: fills the window; the screens take its place.
Rectangle {
  anchors.fill: parent
  color: "#f6f7fb"

  Text {
    anchors.centerIn: parent
    text: Qt.application.name
    font.pixelSize: 28
    color: "#1d2433"
  }
}
