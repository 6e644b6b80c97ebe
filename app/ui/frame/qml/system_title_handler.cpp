/*
 * Keeps the application switcher's description in step with the current system title and the
 * theme's onSurface colour. Completion subscribes to the title channel and to theme changes, both
 * of which lead to updateTitle, and the destructor ends the channel subscription.
 */
#include "frame/system_title_handler.h"

#include "frame/frame_context.h"
#include "frame/system_title.h"
#include "themes/theme_object.h"

namespace meridale {

SystemTitleHandler::SystemTitleHandler(QQuickItem* parent) : QQuickItem(parent) {}

SystemTitleHandler::~SystemTitleHandler() {
  // Zero stands for no subscription, as when the item is destroyed before completion.
  if (subscription_ != 0) SystemTitleChannel::instance().unsubscribe(subscription_);
}

QString SystemTitleHandler::label() const {
  return systemTitleLabel(title_);
}

void SystemTitleHandler::componentComplete() {
  QQuickItem::componentComplete();
  subscription_ =
      SystemTitleChannel::instance().subscribe(this, [this](const std::optional<QString>& title) {
        title_ = title;
        emit titleChanged();
        updateTitle();
      });
  if (ThemeObject* theme = ThemeObject::of(this)) {
    connect(theme, &ThemeObject::themeChanged, this, &SystemTitleHandler::updateTitle);
  }
  updateTitle();
}

void SystemTitleHandler::updateTitle() {
  SystemChrome* chrome = FrameContext::instance()->systemChrome();
  if (chrome == nullptr) return;
  const ThemeObject* theme = ThemeObject::of(this);
  // The theme is looked up anew for each update, with black as the colour when there is none.
  const QColor onSurface = theme ? theme->colors().onSurface : QColor(Qt::black);
  chrome->setApplicationSwitcherDescription(label(), onSurface.rgba());
}

}  // namespace meridale
