#include "base/marisa_image_check.h"

#include <marisa.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/marisa_trie.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace {

// Keys with shared prefixes and long, shared suffixes, so that tries have
// tails or nested tries, links and several levels.
std::vector<std::string> Keys(int count) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) {
    std::string key;
    for (int n = i * 7919 + 13; n > 0; n /= 7) key += static_cast<char>('a' + n % 7);
    if (i % 3 == 0) key += "ification";
    if (i % 5 == 0) key += "ness";
    keys.push_back(key);
  }
  return keys;
}

std::string Image(const std::vector<std::string>& keys, int flags) {
  std::string bytes;
  EXPECT_TRUE(TryMarisaWrite(*TryMarisaBuild(keys, flags), &bytes));
  return bytes;
}

// Every layout the library writes passes: one to three tries, text and
// binary tails, each cache size and node order.
TEST(MarisaImageCheckTest, ImagesTheLibraryWritesPass) {
  std::vector<std::string> binary_keys = Keys(300);
  binary_keys.push_back(std::string("with\0zero", 9));
  const int kTries[] = {1, 2, 3, MARISA_DEFAULT_NUM_TRIES};
  const int kTails[] = {MARISA_TEXT_TAIL, MARISA_BINARY_TAIL};
  const int kCaches[] = {MARISA_TINY_CACHE, MARISA_HUGE_CACHE};
  const int kOrders[] = {MARISA_LABEL_ORDER, MARISA_WEIGHT_ORDER};
  for (const int tries : kTries) {
    for (const int tail : kTails) {
      for (const int cache : kCaches) {
        for (const int order : kOrders) {
          for (const int count : {0, 1, 300}) {
            const int flags = tries | tail | cache | order;
            const std::string image = Image(Keys(count), flags);
            std::string error;
            EXPECT_TRUE(CheckMarisaImage(image.data(), image.size(), &error))
                << error << " flags " << flags << " keys " << count;
          }
          const std::string image = Image(binary_keys, tries | tail | cache | order);
          std::string error;
          EXPECT_TRUE(CheckMarisaImage(image.data(), image.size(), &error))
              << error;
        }
      }
    }
  }
  // Several rank blocks and select samples.
  const std::string large = Image(Keys(20000), 0);
  std::string error;
  EXPECT_TRUE(CheckMarisaImage(large.data(), large.size(), &error)) << error;
}

// One changed byte anywhere in a 300-key dictionary: the load fails, or
// every query answers (within the image: the sanitizers watch).
TEST(MarisaImageCheckTest, OneChangedByteFailsTheLoadOrQueriesSafely) {
  const std::vector<std::string> keys = Keys(300);
  const std::string image = Image(keys, 5);
  int loaded = 0;
  testing::internal::CaptureStderr();
  for (size_t offset = 0; offset < image.size(); ++offset) {
    for (const int change : {0xFF}) {
      std::string damaged = image;
      damaged[offset] = static_cast<char>(damaged[offset] ^ change);
      const std::unique_ptr<MarisaTrie> trie = TryMarisaReadFromStream(damaged);
      if (trie == nullptr) continue;
      ++loaded;
      const size_t num_keys = MarisaTrieNumKeys(*trie);
      for (size_t i = 0; i < keys.size(); i += 97) {
        TryMarisaLookup(*trie, keys[i]);
        std::string longest;
        TryMarisaFindLongest(*trie, keys[i] + "xyz", &longest);
        std::vector<uint32_t> ids;
        std::vector<std::string> found;
        TryMarisaPredict(*trie, keys[i].substr(0, 1), &ids, &found);
      }
      for (size_t id = 0; id < num_keys; id += 61) {
        TryMarisaRestore(*trie, static_cast<uint32_t>(id));
      }
    }
  }
  testing::internal::GetCapturedStderr();
  // Some bytes (labels, tail letters, unused cache words) change answers,
  // not the structure.
  EXPECT_GT(loaded, 0);
  RecordProperty("loaded_share_percent",
                 static_cast<int>(100 * loaded / image.size()));
}

}  // namespace
}  // namespace speech
