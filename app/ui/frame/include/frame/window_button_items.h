#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QQuickPaintedItem>

#include "window/window_manager.h"

namespace meridale {

// Hover and press of one caption button. A tap (press and release inside) clears both flags
// and sends `activated` after the current frame; a release outside only clears the press.
// Inactive, it shows neither flag and swallows every pointer event so nothing beneath reacts.
class MouseStateBuilder : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool isMouseOver READ isMouseOver NOTIFY mouseStateChanged)
  Q_PROPERTY(bool isMouseDown READ isMouseDown NOTIFY mouseStateChanged)

 public:
  explicit MouseStateBuilder(QQuickItem* parent = nullptr);

  bool active() const { return active_; }
  void setActive(bool active);
  bool isMouseOver() const { return active_ && over_; }
  bool isMouseDown() const { return active_ && down_; }

 signals:
  void activeChanged();
  void mouseStateChanged();
  void activated();

 protected:
  void hoverEnterEvent(QHoverEvent* event) override;
  void hoverLeaveEvent(QHoverEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;

 private:
  void setState(bool over, bool down);

  bool active_ = true;
  bool over_ = false;
  bool down_ = false;
};

// The painted glyph of a caption button: 1-pixel lines without anti-aliasing on a 10 × 10
// canvas centred in the item (minimise, maximise, restore), or two crossing 14 × 1 bars
// (close).
class WindowButtonIcon : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY changed)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

 public:
  enum class Kind { Minimize, Maximize, Restore, Close };
  Q_ENUM(Kind)

  explicit WindowButtonIcon(QQuickItem* parent = nullptr);

  Kind kind() const { return kind_; }
  void setKind(Kind kind);
  QColor color() const { return color_; }
  void setColor(const QColor& color);

  void paint(QPainter* painter) override;

 signals:
  void changed();

 private:
  Kind kind_ = Kind::Minimize;
  QColor color_ = Qt::black;
};

// The colours of one caption button in its current state.
class WindowButtonLook : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool closeButton MEMBER closeButton_ NOTIFY changed)
  Q_PROPERTY(bool dark MEMBER dark_ NOTIFY changed)
  Q_PROPERTY(bool active MEMBER active_ NOTIFY changed)
  Q_PROPERTY(bool mouseOver MEMBER mouseOver_ NOTIFY changed)
  Q_PROPERTY(bool mouseDown MEMBER mouseDown_ NOTIFY changed)
  Q_PROPERTY(QColor background READ background NOTIFY changed)
  Q_PROPERTY(QColor icon READ icon NOTIFY changed)

 public:
  explicit WindowButtonLook(QObject* parent = nullptr);
  QColor background() const;
  QColor icon() const;

 signals:
  void changed();

 private:
  bool closeButton_ = false;
  bool dark_ = false;
  bool active_ = true;
  bool mouseOver_ = false;
  bool mouseDown_ = false;
};

// The caption row's window: whether it is maximised (following the window's events) and the
// actions of the buttons, on the window-management facility of FrameContext, whichever the
// program hands over and whenever it does.
class WindowButtonsState : public QObject, public QQmlParserStatus, public WindowListener {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(bool maximized READ maximized NOTIFY maximizedChanged)

 public:
  explicit WindowButtonsState(QObject* parent = nullptr);
  ~WindowButtonsState() override;

  bool maximized() const { return maximized_; }

  Q_INVOKABLE void minimize();
  // Unmaximises a maximised window, else maximises it.
  Q_INVOKABLE void toggleMaximize();
  Q_INVOKABLE void close();

  void classBegin() override {}
  void componentComplete() override;
  void onWindowMaximize() override { setMaximized(true); }
  void onWindowUnmaximize() override { setMaximized(false); }

 signals:
  void maximizedChanged();

 private:
  void setMaximized(bool maximized);
  // Listens to the facility FrameContext holds now.
  void follow();
  WindowManager* manager() const;

  WindowManager* manager_ = nullptr;
  bool maximized_ = false;
};

}  // namespace meridale
