/*
 * Pins the names typeName gives for a class and for void.
 */
#include <gtest/gtest.h>

#include "tazel_logger/tazel_logger.h"

namespace meridale {
namespace sample {
// Nested in a namespace, so a qualifier left in the name fails the comparison.
class AppManager {};
}  // namespace sample

TEST(TypeName, IsTheUnqualifiedClassNameOrDynamic) {
  EXPECT_EQ(typeName<sample::AppManager>(), "AppManager");
  EXPECT_EQ(typeName<void>(), "dynamic");
}

}  // namespace meridale
