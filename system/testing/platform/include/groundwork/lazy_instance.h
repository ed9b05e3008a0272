// Test stand-in for the base library's lazy-instance protocol. The instance
// word is 0 (none), 1 (being created) or the instance's address.
#ifndef SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_LAZY_INSTANCE_H_
#define SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_LAZY_INSTANCE_H_

#include <stdint.h>

#include <atomic>

namespace base {
namespace subtle {
typedef intptr_t AtomicWord;
}  // namespace subtle

namespace internal {

constexpr subtle::AtomicWord kLazyInstanceStateCreating = 1;

// True when the caller must create the instance (the word then reads
// "creating"); false once another caller has published it, waiting for that.
bool NeedsLazyInstance(std::atomic<subtle::AtomicWord>* state);

// Publishes `new_instance` in `state` and, when `dtor` is not null,
// registers dtor(lazy_instance) with the at-exit manager.
void CompleteLazyInstance(std::atomic<subtle::AtomicWord>* state,
                          subtle::AtomicWord new_instance, void* lazy_instance,
                          void (*dtor)(void*));

// Number of instances published so far (test control).
int LazyInstancesCompletedForTest();

}  // namespace internal
}  // namespace base

#endif  // SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_LAZY_INSTANCE_H_
