#pragma once

#include <QFuture>

#include <any>
#include <functional>
#include <optional>
#include <string>

#include "shell/router.h"

namespace meridale {

// Pushes that give the window its system title back when the pushed page returns: callers pass
// the title of the page they push from.
class RouterHelper {
 public:
  using TitleSink = std::function<void(const std::optional<std::string>&)>;

  static QFuture<std::any> pushTitle(Router& router, const std::string& location, std::any extra,
                                     std::optional<std::string> title, TitleSink setSystemTitle);
  static QFuture<std::any> pushTitleNamed(Router& router, const std::string& name,
                                          std::optional<std::string> title,
                                          TitleSink setSystemTitle, std::any extra = {},
                                          const RouteParams& pathParameters = {});
};

}  // namespace meridale
