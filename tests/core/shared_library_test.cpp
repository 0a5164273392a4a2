/*
 * Checks how binding C functions from a shared library reports success and failure: Bind returns
 * false for a missing library or function, and failure() names what was not found.
 */
#include "engine/core/shared_library.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(SharedLibraryTest, AMissingLibraryOrFunctionIsNamedInTheFailure) {
  engine::SharedLibrary missing("libtrapstage-none.so.1");
  size_t (*length)(const char*) = nullptr;
  EXPECT_FALSE(missing.Bind(length, "strlen"));
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.failure().find("libtrapstage-none.so.1"), std::string::npos) << missing.failure();

  engine::SharedLibrary c("libc.so.6");
  ASSERT_TRUE(c.Bind(length, "strlen")) << c.failure();
  EXPECT_EQ(length("four"), 4u);
  EXPECT_TRUE(c.ok());
  void (*nothing)() = nullptr;
  // One failed Bind turns ok() false, even though strlen was bound before.
  EXPECT_FALSE(c.Bind(nothing, "trapstage_no_such_function"));
  EXPECT_FALSE(c.ok());
  EXPECT_EQ(c.failure(), "libc.so.6 has no trapstage_no_such_function");
}

}  // namespace
