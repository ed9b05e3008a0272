// The only code that calls the trie library. Every helper owns its library
// call, catches the library's exception, logs it in one line through the
// stream log and returns a plain failure value (null, false, 0, an empty
// string or the not-found id), so nothing above this layer sees an exception.
//
// Failure lines look like
//
//   ERROR: louds-trie.cc:74] MARISA_BOUND_ERROR: failed to build
//
// The three constructors log at ERROR always; the other helpers log at INFO
// and only when FLAGS_v is 2 or more. Other exceptions (allocation failure)
// pass through.

#ifndef BASE_MARISA_TRIE_H_
#define BASE_MARISA_TRIE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace marisa {
class Trie;
}  // namespace marisa

namespace speech {

// The engine's hold on one trie of the library. Made and used only through
// the helpers below; the members belong to them.
struct MarisaTrie {
  MarisaTrie();
  ~MarisaTrie();
  MarisaTrie(const MarisaTrie&) = delete;
  MarisaTrie& operator=(const MarisaTrie&) = delete;

  std::unique_ptr<marisa::Trie> trie;
  // The private copy of the bytes a trie read from a stream lives on.
  std::unique_ptr<uint64_t[]> image;
};

// Builds a trie of the keys; flags are the library's build configuration,
// passed on unchanged (the dictionaries use 5). Null on failure.
std::unique_ptr<MarisaTrie> TryMarisaBuild(const std::vector<std::string>& keys,
                                           int flags);

// A trie read from a private copy of the serialised bytes. Null on failure.
std::unique_ptr<MarisaTrie> TryMarisaReadFromStream(const std::string& bytes);

// A trie mapped over `size` bytes at `data` without copying; the bytes must
// stay valid and unchanged while the trie exists. Null on failure.
std::unique_ptr<MarisaTrie> TryMarisaMap(const void* data, size_t size);

// The query helpers need a handle that holds a trie. Several threads may
// query one trie at once.

// Replaces *output with the serialised trie; on failure leaves it as it was.
bool TryMarisaWrite(const MarisaTrie& trie, std::string* output);

// Appends every key that starts with the prefix, and its id, to the lists and
// returns how many it found (at most 4294967294); 0 on failure, with the
// lists as they were.
size_t TryMarisaPredict(const MarisaTrie& trie, std::string_view prefix,
                        std::vector<uint32_t>* ids,
                        std::vector<std::string>* keys);

// The key of the id; empty when the id is out of range or on failure.
std::string TryMarisaRestore(const MarisaTrie& trie, uint32_t id);

// The id of the key, or MarisaTrieNotFoundId() when it is absent or on
// failure.
uint32_t TryMarisaLookup(const MarisaTrie& trie, std::string_view key);

// When some key is a prefix of the text, sets *output to the longest such
// prefix and returns true; otherwise returns false and leaves *output alone.
bool TryMarisaFindLongest(const MarisaTrie& trie, std::string_view text,
                          std::string* output);

// 0 for a trie that was never built or read.
size_t MarisaTrieNumKeys(const MarisaTrie& trie);

// 4294967295: the id of no key.
constexpr uint32_t MarisaTrieNotFoundId() { return 0xFFFFFFFFu; }

// A handle holding an empty trie.
std::unique_ptr<MarisaTrie> NewMarisaTrie();

// Destroys the trie the handle holds, if any; the handle stays with its
// owner.
void DeleteMarisaTrie(MarisaTrie* trie);

}  // namespace speech

#endif  // BASE_MARISA_TRIE_H_
