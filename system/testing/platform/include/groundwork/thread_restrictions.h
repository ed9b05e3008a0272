// Test stand-in for the base library's thread restrictions. A failed assert
// is counted instead of ending the process, so tests can see it.
#ifndef SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_THREAD_RESTRICTIONS_H_
#define SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_THREAD_RESTRICTIONS_H_

namespace base {

class ThreadRestrictions {
 public:
  static void AssertIOAllowed();
  static void AssertSingletonAllowed();

  // Test controls (process-wide, not per thread).
  static void SetIOAllowedForTest(bool allowed);
  static void SetSingletonAllowedForTest(bool allowed);
  static int FailedAssertsForTest();
};

}  // namespace base

#endif  // SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_THREAD_RESTRICTIONS_H_
