#pragma once

#include "window/screen_retriever.h"

namespace meridale {

// The screen-information facility over QScreen and QCursor.
class QtScreenRetriever final : public ScreenRetriever {
 public:
  Display getPrimaryDisplay() const override;
  std::vector<Display> getAllDisplays() const override;
  QPointF getCursorScreenPoint() const override;
  std::optional<Display> getDisplayUnderMouse() const override;
};

}  // namespace meridale
