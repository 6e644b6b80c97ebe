#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace meridale {

class AppLocalizations;

// Where the error and loading views draw their variants from: a source of uniform 32-bit values.
// The default is std::random_device; tests put a fixed one in place.
using RandomSource = std::function<std::uint32_t()>;
RandomSource& errorScreenRandomSource();
// A uniform integer in [0, bound) from `source`.
int uniformIndex(const RandomSource& source, int bound);

inline constexpr int kErrorTitleCount = 8;
inline constexpr int kErrorMessageCount = 35;

// The title and the message an error view shows, drawn once per view.
struct ErrorVariant {
  int titleIndex = 0;
  int messageIndex = 0;
  static ErrorVariant draw(const RandomSource& source);
};

QString errorTitle(const AppLocalizations& texts, int index);
QString errorMessage(const AppLocalizations& texts, int index);

// The loading view's fixed English quips.
const QStringList& loadingQuips();

}  // namespace meridale
