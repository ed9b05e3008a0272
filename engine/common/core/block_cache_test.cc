#include "engine/common/core/block_cache.h"

#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

// On whatever the build's default, so the sanitized build checks the
// cache too (a block it loses shows as a leak there).
typedef BlockCache<64, 3, true> Cache;

TEST(BlockCacheTest, ReusesFreedBlocksUpToItsLimit) {
  std::vector<void*> blocks;
  for (int i = 0; i < 5; ++i) blocks.push_back(Cache::Allocate());
  EXPECT_EQ(Cache::cached(), 0u);
  for (void* block : blocks) Cache::Free(block);
  EXPECT_EQ(Cache::cached(), 3u);  // the last two went back at once
  // Last in, first out.
  EXPECT_EQ(Cache::Allocate(), blocks[2]);
  EXPECT_EQ(Cache::Allocate(), blocks[1]);
  EXPECT_EQ(Cache::Allocate(), blocks[0]);
  EXPECT_EQ(Cache::cached(), 0u);
  for (int i = 0; i < 3; ++i) Cache::Free(blocks[i]);
}

TEST(BlockCacheTest, EachThreadKeepsItsOwnAndFreesThemAtItsEnd) {
  void* made_here = Cache::Allocate();
  std::thread other([made_here] {
    // A block made elsewhere may be freed here.
    Cache::Free(made_here);
    EXPECT_EQ(Cache::cached(), 1u);
    void* first = Cache::Allocate();
    EXPECT_EQ(first, made_here);
    void* second = Cache::Allocate();
    Cache::Free(first);
    Cache::Free(second);
    EXPECT_EQ(Cache::cached(), 2u);  // freed when this thread ends
  });
  other.join();
}

TEST(BlockCacheTest, ArrayAllocatorCachesOnlyItsSize) {
  typedef CachedArrayAllocator<int, 4, 2> Allocator;
  Allocator allocator;
  int* four = allocator.allocate(4);
  int* five = allocator.allocate(5);
  four[3] = 1;
  five[4] = 1;
  allocator.deallocate(four, 4);
  allocator.deallocate(five, 5);
  std::vector<int, Allocator> values;
  values.reserve(4);
  values.assign({1, 2, 3, 4});
  values.push_back(5);  // grows past the cached size
  EXPECT_EQ(values.size(), 5u);
  EXPECT_EQ(values.back(), 5);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
