#pragma once

#include <QPointer>
#include <QWidget>

namespace meridale {

// A widget that holds one child and takes its size from it. The effect views and drivers are
// such wrappers, so they can stack over one child without a layout of their own.
class SingleChildWidget : public QWidget {
 public:
  explicit SingleChildWidget(QWidget* child, QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  // Takes `child` over (the old one stays this widget's, hidden).
  void setChild(QWidget* child);
  // Places the child; by default over the whole widget.
  virtual void layoutChild();

  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<QWidget> child_;
};

}  // namespace meridale
