#pragma once

#include <QAccessible>
#include <QQuickWindow>
#include <QStringList>

#include <functional>

namespace meridale::journeys {

// What a screen reader finds in a window through Qt's accessibility interfaces, walked from the
// window down, as the desktop's reader gets them: how many controls (buttons, fields, list
// items, sliders, ...) it shows, and those of them without a name ("class objectName at x,y").
struct AccessibleControls {
  int controls = 0;
  QStringList unnamed;
};

inline AccessibleControls accessibleControls(QQuickWindow* window) {
  AccessibleControls found;
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
  if (root == nullptr) return found;
  std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node,
                                                             int depth) {
    if (node == nullptr || depth > 80) return;
    if (node->state().invisible) return;
    switch (node->role()) {
      case QAccessible::Button:
      case QAccessible::CheckBox:
      case QAccessible::RadioButton:
      case QAccessible::Link:
      case QAccessible::ListItem:
      case QAccessible::Slider:
      case QAccessible::EditableText:
      case QAccessible::ComboBox:
      case QAccessible::MenuItem:
      case QAccessible::PageTab:
      case QAccessible::SpinBox: {
        ++found.controls;
        if (node->text(QAccessible::Name).trimmed().isEmpty()) {
          QObject* object = node->object();
          found.unnamed << QStringLiteral("%1 %2 at %3,%4")
                               .arg(object ? object->metaObject()->className() : "?",
                                    object ? object->objectName() : QString())
                               .arg(node->rect().x())
                               .arg(node->rect().y());
        }
        break;
      }
      default:
        break;
    }
    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), depth + 1);
  };
  walk(root, 0);
  return found;
}

}  // namespace meridale::journeys
