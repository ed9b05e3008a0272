/*
 * Checks the printed form for codes of each sign, with and without a message, and that copies and
 * self-assignment share one representation that outlives the original.
 */
#include "base/status.h"

#include <sstream>
#include <string>

#include "gtest/gtest.h"

namespace {

std::string Printed(const Status& status) {
  std::ostringstream out;
  out << status;
  return out.str();
}

TEST(StatusTest, PrintedForm) {
  EXPECT_EQ("*** Success status 0 ***\n", Printed(Status()));
  EXPECT_EQ("*** Error status -2: m ***\n", Printed(Status(-2, "m")));
  EXPECT_EQ("*** Success status 3: fine ***\n",
            Printed(Status(3, std::string("fine"))));
  EXPECT_EQ("*** Error status -1: <no msg> ***\n",
            Printed(Status(-1, static_cast<const char*>(nullptr))));
}

TEST(StatusTest, CopiesShareTheMessage) {
  Status copy;
  {
    Status original(-5, "shared");
    copy = original;
    Status second(original);
    // Equal pointers show that both copies read the same string, owned by one Rep.
    EXPECT_EQ(copy.message(), second.message());  // same representation
    const Status& self = copy;  // self-assignment, past the warning
    copy = self;
  }
  // original and second are gone, so copy holds the last reference and the message must still be
  // alive.
  EXPECT_STREQ("shared", copy.message());
  EXPECT_EQ(-5, copy.code());
  EXPECT_FALSE(copy.ok());
  EXPECT_STREQ("", Status().message());
}

}  // namespace
