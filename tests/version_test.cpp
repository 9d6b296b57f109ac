// zo.h's version macros are the project's version.
#include "zo.h"

#include <gtest/gtest.h>

namespace {

TEST(ZoVersion, TheHeaderSaysWhatTheProjectIs) {
  EXPECT_EQ(ZO_VERSION_MAJOR, ZO_PROJECT_VERSION_MAJOR);
  EXPECT_EQ(ZO_VERSION_MINOR, ZO_PROJECT_VERSION_MINOR);
  EXPECT_EQ(ZO_VERSION_PATCH, ZO_PROJECT_VERSION_PATCH);
  // Two decimal digits each for minor and patch: 1.2.3 gives 10203, but a patch of 100 would make
  // 1.0.100 equal 1.1.0.
  EXPECT_EQ(ZO_VERSION,
            ZO_PROJECT_VERSION_MAJOR * 10000 + ZO_PROJECT_VERSION_MINOR * 100 + ZO_PROJECT_VERSION_PATCH);
}

}  // namespace
