#pragma once

#include <QColor>
#include <QList>

#include "ui/decoration.h"

namespace meridale {

// Each of red, green and blue moved `amount` (0 to 1) of the way towards 255, fully opaque.
QColor towardsWhite(const QColor& color, double amount);

// The confirm button's gradient of the account-deletion sheet: the on-error colour 15 % towards
// white, then the on-error colour.
QList<QColor> deleteAccountGradient(const QColor& onError);

// One caption button's colours. "Ink" is white on a dark scheme and black on a light one.
struct WindowButtonColors {
  QColor normal = Qt::transparent;
  QColor mouseOver;
  QColor mouseDown;
  QColor iconNormal;
  QColor iconMouseOver;
  QColor iconMouseDown;
  QColor iconDisabled;

  // Minimise, maximise and restore.
  static WindowButtonColors neutral(bool dark);
  // Close.
  static WindowButtonColors close(bool dark);

  QColor background(bool enabled, bool mouseOver, bool mouseDown) const;
  QColor icon(bool enabled, bool mouseOver, bool mouseDown) const;
};

// Surface elevation 12 as its three black shadows (umbra, penumbra, ambient).
QList<BoxShadow> elevation12Shadows();

}  // namespace meridale
