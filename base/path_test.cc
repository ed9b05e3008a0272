/*
 * Checks the splitting functions against a table of paths, then both join functions on empty,
 * slashed and absolute components.
 */
#include "base/path.h"

#include "gtest/gtest.h"

namespace {

TEST(PathTest, DirnameAndBasename) {
  struct Case {
    const char* path;
    const char* dirname;
    const char* basename;
  } cases[] = {
      {"a/b/c", "a/b", "c"}, {"a/", "a", ""}, {"/x", "", "x"},
      {"name", "", "name"},  {"", "", ""},
  };
  // For "a/" the last slash ends the string, so the basename is empty; for "" there is no slash,
  // so both halves are empty.
  for (const Case& c : cases) {
    EXPECT_EQ(c.dirname, Dirname(c.path)) << c.path;
    EXPECT_EQ(c.basename, Basename(c.path)) << c.path;
  }
  EXPECT_TRUE(IsAbsolutePath("/a"));
  EXPECT_FALSE(IsAbsolutePath("a/b"));
  EXPECT_FALSE(IsAbsolutePath(""));
}

TEST(PathTest, Join) {
  EXPECT_EQ("a/b/c", JoinPath({"a/", "/b", "c"}));
  EXPECT_EQ("a/b/", JoinPath({"", "a", "", "b/"}));
  // An absolute first component stays at the front in plain JoinPath.
  EXPECT_EQ("/a/b", JoinPath({"/a", "b"}));
  EXPECT_EQ("a/b", JoinPath({"a/", "b"}));
  EXPECT_EQ("", JoinPath({"", ""}));
  EXPECT_EQ("/b/c", JoinPathResolving({"a", "/b", "c"}));
  EXPECT_EQ("a/b", JoinPathResolving({"", "a/", "", "b"}));
  EXPECT_EQ("/x", JoinPathResolving({"/", "x"}));
}

}  // namespace
