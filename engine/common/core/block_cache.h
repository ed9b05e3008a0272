// BlockCache: each thread's stack of freed memory blocks of one size.
//
// Configuration trees make and free small objects by the thousand (every
// utterance item holds a tree); taking them from a stack of blocks the
// thread freed before costs far less than the C library's allocator once
// its own small caches run dry. At most kLimit blocks are kept; beyond
// that, and after the thread's cache is gone at its end, blocks go back to
// the C library. Under the address, memory and thread sanitizers nothing is
// cached by default, so each block is checked as any other allocation.

#ifndef ENGINE_COMMON_CORE_BLOCK_CACHE_H_
#define ENGINE_COMMON_CORE_BLOCK_CACHE_H_

#include <cstddef>
#include <new>

namespace speech {
namespace lyrra {

// Whether caches are on by default: off under the sanitizers.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(thread_sanitizer)
#define LYRRA_BLOCK_CACHE_OFF 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LYRRA_BLOCK_CACHE_OFF 1
#endif
#ifdef LYRRA_BLOCK_CACHE_OFF
constexpr bool kBlockCacheOn = false;
#else
constexpr bool kBlockCacheOn = true;
#endif

template <size_t kSize, size_t kLimit, bool kOn = kBlockCacheOn>
class BlockCache {
 public:
  static void* Allocate() {
    if (kOn) {
      Stack& stack = stack_;
      // Kept as an array, not linked through the blocks: taking one does
      // not wait for the block's memory, and the next one is fetched early.
      if (stack.size > 0) {
        void* block = stack.blocks[--stack.size];
        if (stack.size > 0) __builtin_prefetch(stack.blocks[stack.size - 1], 1);
        return block;
      }
    }
    return ::operator new(kSize);
  }

  // `block` came from Allocate, on any thread.
  static void Free(void* block) {
    if (kOn) {
      Stack& stack = stack_;
      if (stack.blocks == nullptr && !stack.closed) Open();
      if (stack.size < kLimit && stack.blocks != nullptr) {
        stack.blocks[stack.size++] = block;
        return;
      }
    }
    ::operator delete(block);
  }

  // Bodies of a class's operator new and delete, for a class of kSize
  // bytes: larger objects (of derived classes) use the C library.
  static void* New(size_t size) {
    return size == kSize ? Allocate() : ::operator new(size);
  }
  static void Delete(void* block, size_t size) {
    if (size == kSize) {
      Free(block);
    } else {
      ::operator delete(block);
    }
  }

  // The blocks the calling thread holds.
  static size_t cached() { return stack_.size; }

 private:
  // Trivial, so it stays usable until the thread is gone.
  struct Stack {
    void** blocks;
    size_t size;
    bool closed;
  };
  // Frees the cached blocks when the thread ends; later frees go straight
  // to the C library.
  struct Drain {
    bool armed = false;
    ~Drain() {
      Stack& stack = stack_;
      while (stack.size > 0) ::operator delete(stack.blocks[--stack.size]);
      delete[] stack.blocks;
      stack.blocks = nullptr;
      stack.closed = true;
    }
  };

  static void Open() {
    Stack& stack = stack_;
    stack.blocks = new (std::nothrow) void*[kLimit];
    if (stack.blocks == nullptr) return;
    drain_.armed = true;  // sets the drain up
  }

  static thread_local Stack stack_;
  static thread_local Drain drain_;
};

template <size_t kSize, size_t kLimit, bool kOn>
thread_local typename BlockCache<kSize, kLimit, kOn>::Stack
    BlockCache<kSize, kLimit, kOn>::stack_ = {nullptr, 0, false};

template <size_t kSize, size_t kLimit, bool kOn>
thread_local typename BlockCache<kSize, kLimit, kOn>::Drain
    BlockCache<kSize, kLimit, kOn>::drain_;

// A std::allocator that takes arrays of exactly kCached elements, and of
// twice as many (what a full array grows to; a quarter as many of those are
// kept), from BlockCaches.
template <typename T, size_t kCached, size_t kLimit>
class CachedArrayAllocator {
 public:
  typedef T value_type;
  template <typename U>
  struct rebind {
    typedef CachedArrayAllocator<U, kCached, kLimit> other;
  };

  CachedArrayAllocator() = default;
  template <typename U>
  CachedArrayAllocator(const CachedArrayAllocator<U, kCached, kLimit>&) {}

  T* allocate(size_t n) {
    if (n == kCached) return static_cast<T*>(Cache::Allocate());
    if (n == 2 * kCached) return static_cast<T*>(GrownCache::Allocate());
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* array, size_t n) {
    if (n == kCached) {
      Cache::Free(array);
    } else if (n == 2 * kCached) {
      GrownCache::Free(array);
    } else {
      ::operator delete(array);
    }
  }

  friend bool operator==(const CachedArrayAllocator&,
                         const CachedArrayAllocator&) {
    return true;
  }
  friend bool operator!=(const CachedArrayAllocator&,
                         const CachedArrayAllocator&) {
    return false;
  }

 private:
  typedef BlockCache<kCached * sizeof(T), kLimit> Cache;
  typedef BlockCache<2 * kCached * sizeof(T), kLimit / 4> GrownCache;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_BLOCK_CACHE_H_
