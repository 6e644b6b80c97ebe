#pragma once

#include <memory>

#include "shell/router.h"
#include "shell/router_helper.h"

namespace meridale {

// The router as the views follow it: the root navigator's, one per process. The program hands
// it the router the start-up built and takes it back at its end; the QML module implements it
// (AppRouter) and gives it out with viewsRouter() (qml_module/app_qml_module.h).
class ViewsRouter {
 public:
  virtual ~ViewsRouter() = default;

  // None: the views show no routed page.
  virtual void setRouter(std::shared_ptr<Router> router) = 0;
  virtual Router* router() const = 0;
  // Where a page's title goes when it is pushed with one (the window's title).
  virtual void setTitleSink(RouterHelper::TitleSink sink) = 0;
};

}  // namespace meridale
