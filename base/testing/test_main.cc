// The main of every test binary: the process-wide policies the engine sets
// at start-up, then the tests.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/transducer_error_policy.h"

int main(int argc, char** argv) {
  MakeTransducerErrorsNonFatal();
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
