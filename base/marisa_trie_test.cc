/*
 * Tests the helper layer around the trie library, using small tries built from a fixed key list.
 * They check that lookup and restore invert each other, that misses and out-of-range ids return
 * the plain failure values without logging, and that predict appends to lists the caller already
 * filled. Other tests interleave queries across two tries and run them from several threads, to
 * show that each query restarts the per-thread search state. They also round-trip images through
 * write, read and map, and capture stderr to check the one-line log format: ERROR for the
 * constructors, INFO only when FLAGS_v is 2.
 */
#include "base/marisa_trie.h"

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/logging.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::UnorderedElementsAre;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// The repeated "ab" gives six entries but only five distinct keys, so the tests expect NumKeys of
// 5 and a five-slot seen vector.
const std::vector<std::string> kKeys = {"a", "ab", "abc", "b", "xyz", "ab"};

// Raises FLAGS_v to 2 for its own scope and restores the saved value on destruction, so the
// verbose-only query logs appear only inside the test that declares one.
class VerbosityTwo {
 public:
  VerbosityTwo() : saved_(FLAGS_v) { FLAGS_v = 2; }
  ~VerbosityTwo() { FLAGS_v = saved_; }

 private:
  int saved_;
};

// Every key maps to a distinct id below NumKeys and back to itself.
void ExpectSameKeysAndIds(const MarisaTrie& a, const MarisaTrie& b) {
  ASSERT_EQ(MarisaTrieNumKeys(a), MarisaTrieNumKeys(b));
  for (uint32_t id = 0; id < MarisaTrieNumKeys(a); ++id) {
    // Restoring from one trie and looking up in the other checks that both give each id the same
    // key, not just the same count.
    const std::string key = TryMarisaRestore(a, id);
    EXPECT_EQ(TryMarisaRestore(b, id), key);
    EXPECT_EQ(TryMarisaLookup(b, key), id);
  }
}

TEST(MarisaTrieTest, BuildLookupRestore) {
  std::unique_ptr<MarisaTrie> trie = TryMarisaBuild(kKeys, 5);
  ASSERT_NE(trie, nullptr);
  EXPECT_EQ(MarisaTrieNumKeys(*trie), 5u);
  std::vector<bool> seen(5, false);
  for (const std::string& key : kKeys) {
    const uint32_t id = TryMarisaLookup(*trie, key);
    // Ids are dense: five distinct keys each land below 5, so every slot of seen gets marked.
    ASSERT_LT(id, 5u) << key;
    seen[id] = true;
    EXPECT_EQ(TryMarisaRestore(*trie, id), key);
  }
  EXPECT_THAT(seen, ::testing::Each(true));
}

TEST(MarisaTrieTest, MissesAreSilent) {
  std::unique_ptr<MarisaTrie> trie = TryMarisaBuild(kKeys, 5);
  ASSERT_NE(trie, nullptr);
  VerbosityTwo verbose;
  CaptureStderr();
  // "abd" shares the prefix "ab" but is no key, so the lookup misses without an exception, and
  // nothing is logged even at verbosity 2.
  EXPECT_EQ(TryMarisaLookup(*trie, "abd"), 4294967295u);
  EXPECT_EQ(MarisaTrieNotFoundId(), 4294967295u);
  // Out-of-range ids are refused before the library sees them.
  EXPECT_EQ(TryMarisaRestore(*trie, 5), "");
  // 4294967295 is itself past NumKeys, so the range check in TryMarisaRestore turns it away before
  // the library's reverse lookup.
  EXPECT_EQ(TryMarisaRestore(*trie, MarisaTrieNotFoundId()), "");
  std::string longest = "unchanged";
  EXPECT_FALSE(TryMarisaFindLongest(*trie, "qqq", &longest));
  EXPECT_EQ(longest, "unchanged");
  EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(MarisaTrieTest, PredictAndFindLongest) {
  std::unique_ptr<MarisaTrie> trie = TryMarisaBuild(kKeys, 5);
  ASSERT_NE(trie, nullptr);
  // The entries already in the lists show that predict appends rather than replaces.
  std::vector<uint32_t> ids = {99};
  std::vector<std::string> keys = {"kept"};
  // Prefix "ab" matches "ab" and "abc"; the return counts only the two new entries.
  EXPECT_EQ(TryMarisaPredict(*trie, "ab", &ids, &keys), 2u);
  EXPECT_THAT(keys, UnorderedElementsAre("kept", "ab", "abc"));
  ASSERT_EQ(ids.size(), 3u);
  // Index 0 is the entry that was already there; the order of hits is not fixed, so each new id is
  // checked against its own key.
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(TryMarisaLookup(*trie, keys[i]), ids[i]);
  }
  // A miss returns 0 and appends nothing, so both lists stay at size 3.
  EXPECT_EQ(TryMarisaPredict(*trie, "q", &ids, &keys), 0u);

  std::string longest;
  EXPECT_TRUE(TryMarisaFindLongest(*trie, "abcdef", &longest));
  EXPECT_EQ(longest, "abc");
  // The keys that are prefixes of "abx" are "a" and "ab"; the last hit, "ab", replaces the earlier
  // "abc".
  EXPECT_TRUE(TryMarisaFindLongest(*trie, "abx", &longest));
  EXPECT_EQ(longest, "ab");
}

// Queries reuse one agent per thread: a query must not see the state the
// previous one left, whatever its kind or trie.
TEST(MarisaTrieTest, InterleavedQueriesStartAfresh) {
  std::unique_ptr<MarisaTrie> trie = TryMarisaBuild(kKeys, 5);
  std::unique_ptr<MarisaTrie> other = TryMarisaBuild({"abcd", "q"}, 5);
  ASSERT_NE(trie, nullptr);
  ASSERT_NE(other, nullptr);
  std::vector<uint32_t> ids;
  std::vector<std::string> keys;
  // Prefix "a" matches "a", "ab" and "abc".
  EXPECT_EQ(TryMarisaPredict(*trie, "a", &ids, &keys), 3u);
  std::string longest;
  EXPECT_TRUE(TryMarisaFindLongest(*other, "abcde", &longest));
  EXPECT_EQ(longest, "abcd");
  const uint32_t xyz = TryMarisaLookup(*trie, "xyz");
  EXPECT_EQ(TryMarisaRestore(*other, TryMarisaLookup(*other, "q")), "q");
  EXPECT_EQ(TryMarisaRestore(*trie, xyz), "xyz");
  EXPECT_EQ(TryMarisaLookup(*other, "ab"), MarisaTrieNotFoundId());
  // Repeating the first prediction after queries on the other trie must give the same 3 hits,
  // leaving 3 + 3 = 6 keys.
  EXPECT_EQ(TryMarisaPredict(*trie, "a", &ids, &keys), 3u);
  EXPECT_EQ(keys.size(), 6u);
}

TEST(MarisaTrieTest, ThreadsQueryOneTrieAtOnce) {
  std::vector<std::string> words;
  for (int i = 0; i < 2000; ++i) words.push_back("w" + std::to_string(i));
  std::unique_ptr<MarisaTrie> trie = TryMarisaBuild(words, 5);
  ASSERT_NE(trie, nullptr);
  // One counter per thread, each written only by its own thread, so nothing is shared until the
  // join.
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < wrong.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (const std::string& word : words) {
          if (TryMarisaRestore(*trie, TryMarisaLookup(*trie, word)) != word) {
            ++wrong[t];
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_THAT(wrong, ::testing::Each(0));
}

TEST(MarisaTrieTest, WriteThenReadOrMapGivesTheSameTrie) {
  std::unique_ptr<MarisaTrie> trie = TryMarisaBuild(kKeys, 5);
  ASSERT_NE(trie, nullptr);
  std::string bytes;
  ASSERT_TRUE(TryMarisaWrite(*trie, &bytes));
  ASSERT_FALSE(bytes.empty());

  std::unique_ptr<MarisaTrie> read = TryMarisaReadFromStream(bytes);
  ASSERT_NE(read, nullptr);
  // Zeroing the source bytes after the read shows that the read trie depends only on its own copy.
  bytes.assign(bytes.size(), '\0');  // the read trie keeps its own copy
  ExpectSameKeysAndIds(*trie, *read);

  ASSERT_TRUE(TryMarisaWrite(*trie, &bytes));
  // Mapping borrows the bytes without a copy, so bytes is left untouched while mapped is in use.
  std::unique_ptr<MarisaTrie> mapped = TryMarisaMap(bytes.data(), bytes.size());
  ASSERT_NE(mapped, nullptr);
  ExpectSameKeysAndIds(*trie, *mapped);
}

TEST(MarisaTrieTest, EmptyKeyListBuildsAnEmptyTrie) {
  std::unique_ptr<MarisaTrie> trie = TryMarisaBuild({}, 5);
  ASSERT_NE(trie, nullptr);
  EXPECT_EQ(MarisaTrieNumKeys(*trie), 0u);
  EXPECT_EQ(TryMarisaLookup(*trie, ""), MarisaTrieNotFoundId());
}

TEST(MarisaTrieTest, ConstructorFailuresLogAnErrorLine) {
  CaptureStderr();
  // Flag bits outside the library's configuration make the build fail with MARISA_CODE_ERROR.
  EXPECT_EQ(TryMarisaBuild(kKeys, 0x7FFFFFFF), nullptr);
  EXPECT_THAT(GetCapturedStderr(),
              MatchesRegex("ERROR: [^\\[]*:[0-9]+\\] MARISA_CODE_ERROR: "
                           "failed to build\n"));

  std::string bytes;
  ASSERT_TRUE(TryMarisaWrite(*TryMarisaBuild(kKeys, 5), &bytes));
  // Without its last byte the image is shorter than its own sizes say, so the library's map throws
  // MARISA_IO_ERROR before the structural check runs.
  bytes.pop_back();
  CaptureStderr();
  EXPECT_EQ(TryMarisaReadFromStream(bytes), nullptr);
  EXPECT_THAT(GetCapturedStderr(),
              MatchesRegex("ERROR: .*:[0-9]+\\] MARISA_IO_ERROR: "
                           "failed to read from stream\n"));
  CaptureStderr();
  EXPECT_EQ(TryMarisaMap(bytes.data(), bytes.size()), nullptr);
  EXPECT_THAT(GetCapturedStderr(),
              MatchesRegex("ERROR: .*:[0-9]+\\] MARISA_IO_ERROR: "
                           "failed to read from map\n"));
  CaptureStderr();
  EXPECT_EQ(TryMarisaReadFromStream(""), nullptr);
  EXPECT_THAT(GetCapturedStderr(), MatchesRegex("ERROR: .*read from stream\n"));
}

// A handle whose trie was never built makes every query fail inside the
// library; those failures log only at verbosity 2.
TEST(MarisaTrieTest, QueryFailuresLogOnlyWhenVerbose) {
  // The handle holds an empty, never-built trie, so every query throws MARISA_STATE_ERROR inside
  // the library.
  std::unique_ptr<MarisaTrie> trie = NewMarisaTrie();
  std::string out = "unchanged";
  std::vector<uint32_t> ids;
  std::vector<std::string> keys;

  CaptureStderr();
  EXPECT_EQ(TryMarisaLookup(*trie, "a"), MarisaTrieNotFoundId());
  EXPECT_EQ(MarisaTrieNumKeys(*trie), 0u);
  // At default verbosity the failed lookup stays silent, and MarisaTrieNumKeys swallows its
  // exception without logging at any level.
  EXPECT_EQ(GetCapturedStderr(), "");

  VerbosityTwo verbose;
  CaptureStderr();
  EXPECT_FALSE(TryMarisaWrite(*trie, &out));
  EXPECT_EQ(TryMarisaPredict(*trie, "a", &ids, &keys), 0u);
  EXPECT_EQ(TryMarisaRestore(*trie, 0), "");
  EXPECT_EQ(TryMarisaLookup(*trie, "a"), MarisaTrieNotFoundId());
  EXPECT_FALSE(TryMarisaFindLongest(*trie, "a", &out));
  const std::string log = GetCapturedStderr();
  EXPECT_EQ(out, "unchanged");
  EXPECT_THAT(ids, IsEmpty());
  std::vector<std::string> lines;
  // Splits the capture at each newline; text after the last newline is dropped.
  for (size_t start = 0, end;
       (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(log.substr(start, end - start));
  }
  const std::string prefix = "INFO: .*:[0-9]+\\] MARISA_STATE_ERROR: ";
  // One line per failing helper, in the order they were called.
  EXPECT_THAT(lines, ElementsAre(MatchesRegex(prefix + "failed to write"),
                                 MatchesRegex(prefix + "failed to predict"),
                                 MatchesRegex(prefix + "failed to restore"),
                                 MatchesRegex(prefix + "failed to lookup"),
                                 MatchesRegex(prefix +
                                              "failed to find longest match")));
}

TEST(MarisaTrieTest, DamagedImagesFailOrLoadWithoutCrashing) {
  std::string bytes;
  ASSERT_TRUE(TryMarisaWrite(*TryMarisaBuild(kKeys, 5), &bytes));
  std::mt19937 random(17);
  CaptureStderr();
  for (int i = 0; i < 2000; ++i) {
    std::string damaged = bytes;
    // Flips one random bit, and one time in four also truncates the image to a random shorter
    // length, possibly zero.
    damaged[random() % damaged.size()] ^= 1 << (random() % 8);
    if (random() % 4 == 0) damaged.resize(random() % damaged.size());
    // The result is ignored: the test passes as long as no call crashes.
    TryMarisaReadFromStream(damaged);
  }
  GetCapturedStderr();
}

TEST(MarisaTrieTest, DeleteReleasesTheTrie) {
  std::unique_ptr<MarisaTrie> trie = TryMarisaBuild(kKeys, 5);
  ASSERT_NE(trie, nullptr);
  DeleteMarisaTrie(trie.get());
  // The members are released, but the handle itself stays owned by the unique_ptr.
  EXPECT_EQ(trie->trie, nullptr);
}

}  // namespace
}  // namespace speech
