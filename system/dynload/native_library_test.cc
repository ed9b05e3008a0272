/*
 * Tests the dlopen-based loader with a real test library and the captured log. The dlclose defined
 * here takes the place of the loader's for calls in this program: two static handles fail on
 * demand, with or without a pending loader error, and any other handle goes to the real dlclose
 * found through RTLD_NEXT. The log is expected to stay empty except in the test where an unload is
 * made to fail.
 */
#include "system/dynload/native_library.h"

#include <dlfcn.h>

#include "gmock/gmock.h"
#include "groundwork/logging.h"
#include "groundwork/thread_restrictions.h"
#include "gtest/gtest.h"

// Handles on which the dlclose below fails, with and without a loader error.
static char failing_handle;
static char silent_failing_handle;

// Interposes the loader's dlclose for the two handles above.
extern "C" int dlclose(void* handle) {
  if (handle == &failing_handle) {
    // Looking up a missing symbol sets the loader error that UnloadNativeLibrary then reads and
    // logs.
    dlsym(RTLD_DEFAULT, "dynload_test_no_such_symbol");  // leaves an error
    return -1;
  }
  if (handle == &silent_failing_handle) {
    dlerror();  // clears any error
    return -1;
  }
  // Looked up once and then reused for every later real close.
  static auto real = reinterpret_cast<int (*)(void*)>(dlsym(RTLD_NEXT, "dlclose"));
  return real(handle);
}

namespace base {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(NativeLibraryTest, LoadsLooksUpAndUnloads) {
  NativeLibraryLoadError error;
  NativeLibrary library = LoadNativeLibrary(FilePath(DYNLOAD_TEST_LIBRARY), &error);
  ASSERT_NE(library, nullptr) << error.ToString();
  EXPECT_EQ(error.ToString(), "");
  auto answer = reinterpret_cast<int (*)()>(
      GetFunctionPointerFromNativeLibrary(library, "dynload_test_answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(GetFunctionPointerFromNativeLibrary(library, "no_such_function"), nullptr);
  UnloadNativeLibrary(library);
  EXPECT_THAT(logging::TakeLoggedForTest(), IsEmpty());
}

TEST(NativeLibraryTest, MissingFileGivesTheLoadersErrorText) {
  const char* missing = "/nonexistent/libdynload_missing.so";
  NativeLibraryLoadError error;
  EXPECT_EQ(LoadNativeLibrary(FilePath(missing), &error), nullptr);
  EXPECT_EQ(dlopen(missing, RTLD_LAZY), nullptr);
  // The stored text must match what a direct dlopen of the same path leaves in dlerror, and that
  // text names the path.
  EXPECT_EQ(error.ToString(), dlerror());
  EXPECT_THAT(error.ToString(), HasSubstr(missing));
  // Without an error record nothing else is touched.
  EXPECT_EQ(LoadNativeLibrary(FilePath(missing), nullptr), nullptr);
  EXPECT_THAT(logging::TakeLoggedForTest(), IsEmpty());
}

// The failed assert is counted, but the load still goes ahead, so the library is unloaded
// afterwards.
TEST(NativeLibraryTest, LoadAssertsThatIOIsAllowed) {
  int failed_before = ThreadRestrictions::FailedAssertsForTest();
  ThreadRestrictions::SetIOAllowedForTest(false);
  NativeLibrary library = LoadNativeLibrary(FilePath(DYNLOAD_TEST_LIBRARY), nullptr);
  ThreadRestrictions::SetIOAllowedForTest(true);
  EXPECT_EQ(ThreadRestrictions::FailedAssertsForTest(), failed_before + 1);
  UnloadNativeLibrary(library);
}

TEST(NativeLibraryTest, FailedUnloadLogsAndReturns) {
  // Captures the exact text a missing symbol produces, and the next call drops anything logged
  // earlier.
  dlsym(RTLD_DEFAULT, "dynload_test_no_such_symbol");
  const std::string loader_text = dlerror();
  logging::TakeLoggedForTest();
  UnloadNativeLibrary(&failing_handle);
  UnloadNativeLibrary(&silent_failing_handle);
  // The silent handle leaves dlerror null, so its line ends right after the prefix.
  EXPECT_THAT(logging::TakeLoggedForTest(),
              ElementsAre("ERROR: dlclose failed: " + loader_text,
                          "ERROR: dlclose failed: "));
  // Above the error level nothing is logged.
  logging::SetMinLogLevel(logging::LOG_FATAL);
  UnloadNativeLibrary(&failing_handle);
  logging::SetMinLogLevel(logging::LOG_INFO);
  EXPECT_THAT(logging::TakeLoggedForTest(), IsEmpty());
}

TEST(NativeLibraryTest, UnloadingNothingDoesNothing) {
  UnloadNativeLibrary(nullptr);
  EXPECT_THAT(logging::TakeLoggedForTest(), IsEmpty());
}

TEST(NativeLibraryTest, LibraryNames) {
  EXPECT_EQ(GetNativeLibraryName(ASCIIToUTF16("foo")), ASCIIToUTF16("libfoo.so"));
  EXPECT_EQ(GetNativeLibraryName(string16()), ASCIIToUTF16("lib.so"));
  // Code units outside ASCII pass through unchanged between the prefix and the suffix.
  const char16 wide[] = {0x00e9, 0x4e2d, 0};
  string16 expected = ASCIIToUTF16("lib") + wide + ASCIIToUTF16(".so");
  EXPECT_EQ(GetNativeLibraryName(wide), expected);
}

}  // namespace
}  // namespace base
