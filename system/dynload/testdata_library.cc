// A library for the loader tests to open.
extern "C" __attribute__((visibility("default"))) int dynload_test_answer() {
  return 42;
}
