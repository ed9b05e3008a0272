// MarisaLexicon::Build: compiles a combined lexicon into the tries of a
// compressed lexicon.

#include <sys/time.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/phonology/lexicon/combined_lexicon.h"
#include "engine/phonology/lexicon/lexicon_compression_helper.h"
#include "engine/phonology/lexicon/marisa_lexicon.h"

namespace speech {
namespace lyrra {
namespace {

// Every trie of the file is built with this configuration.
constexpr int kTrieFlags = 5;

// Wall-clock milliseconds from gettimeofday; the difference of two readings times Build for its
// final log line.
double NowMs() {
  timeval now;
  gettimeofday(&now, nullptr);
  return now.tv_sec * 1000.0 + now.tv_usec / 1000.0;
}

// Clears the trie, adds the map's pairs in sorted key order and builds with the shared flags;
// returns whether the build succeeded.
bool BuildKeyValueTrie(const std::map<std::string, uint32_t>& pairs,
                       MarisaKeyValueTrie<uint32_t>* trie) {
  trie->Clear();
  for (const auto& pair : pairs) trie->Add(pair.first, pair.second);
  return trie->Build(kTrieFlags);
}

// Makes fixed every word whose numeric word ID is the text of an all-digit
// fixed word ID of another pronunciation key: that text reads as the fixed
// word, so the number would no longer name its own pronunciations.
void FixShadowedWordIds(const std::map<std::string, uint32_t>& keys,
                        std::set<std::string>* fixed) {
  std::vector<std::string> pending;
  uint32_t number;
  for (const std::string& id : *fixed) {
    if (ParseNumericWordId(id, &number)) pending.push_back(id);
  }
  // No all-digit fixed ID means nothing can be shadowed, so the index below is skipped.
  if (pending.empty()) return;
  // Groups words by pronunciation key; the pointers stay valid because `keys` is const here.
  std::map<uint32_t, std::vector<const std::string*>> words_of_key;
  for (const auto& word : keys) {
    words_of_key[word.second].push_back(&word.first);
  }
  while (!pending.empty()) {
    const std::string id = std::move(pending.back());
    pending.pop_back();
    const auto key = keys.find(id);
    // Example: a fixed "3" with key 7 fixes every word with key 3, while a "3" whose key is 3, or
    // with no entry, fixes nothing. Each word enters `fixed` once, so the loop ends.
    if (!ParseNumericWordId(id, &number) || key == keys.end() ||
        key->second == number) {
      continue;
    }
    const auto shadowed = words_of_key.find(number);
    if (shadowed == words_of_key.end()) continue;
    for (const std::string* word : shadowed->second) {
      // A word made fixed may be all digits itself.
      if (fixed->insert(*word).second) pending.push_back(*word);
    }
  }
}

}  // namespace

// The coder runs first because it fills *keys. Fixed IDs are chosen next, and the fixed-ID
// dictionary is built before the loop that records each ID's index, because CompileSpellings
// stores those indexes as spelling_to_fixed_ values.
bool MarisaLexicon::Build(const TreeMap& params, const CombinedLexicon& lexicon,
                          const std::set<std::string>& pruned,
                          std::map<std::string, uint32_t>* keys,
                          bool skip_missing) {
  const double start = NowMs();
  if (!coder_.Build(params, lexicon, kTrieFlags, keys)) {
    LYRRA_LOG_ERROR("Failed to encode pronunciations");
    return false;
  }
  LexiconCompressionHelper helper(&params, &lexicon);
  std::set<std::string> fixed;
  if (!helper.CollectFixedWordIds(&fixed)) return false;
  FixShadowedWordIds(*keys, &fixed);

  fixed_word_ids_.Clear();
  for (const std::string& id : fixed) fixed_word_ids_.AddKey(id);
  if (!fixed_word_ids_.Build(kTrieFlags)) {
    LYRRA_LOG_ERROR("Failed to construct fixed word ID dictionary");
    return false;
  }

  std::map<std::string, uint32_t> fixed_to_index;
  std::map<std::string, uint32_t> fixed_to_pron;
  // Set only without skip_missing, and the loop continues, so every missing ID is logged before
  // the build fails.
  bool missing = false;
  for (const std::string& id : fixed) {
    const auto pron = keys->find(id);
    if (pron == keys->end()) {
      LYRRA_LOG_ERROR("Failed to locate encoding offset for word ID \"%s\"",
                      id.c_str());
      if (!skip_missing) missing = true;
      continue;
    }
    uint32_t index;
    if (!fixed_word_ids_.Lookup(id, &index)) {
      LYRRA_LOG_ERROR("word ID: \"%s\": failed to lookup key!", id.c_str());
      return false;
    }
    fixed_to_index.emplace(id, index);
    fixed_to_pron[id] = pron->second;
  }
  if (missing) {
    LYRRA_LOG_ERROR("Failed to locate encoding offset for some words. Failing.");
    return false;
  }

  if (!helper.CompileSpellings(fixed, pruned, *keys, fixed_to_index)) {
    return false;
  }
  if (!BuildKeyValueTrie(helper.spellings(), &spellings_) ||
      !BuildKeyValueTrie(helper.spelling_to_fixed(), &spelling_to_fixed_) ||
      !BuildKeyValueTrie(fixed_to_pron, &fixed_to_pron_)) {
    return false;
  }
  // Only the removed spellings' text is kept, for ContainsSpelling.
  removed_spellings_.Clear();
  for (const auto& spelling : helper.removed_spellings()) {
    removed_spellings_.AddKey(spelling.first);
  }
  if (!removed_spellings_.Build(kTrieFlags)) return false;

  LYRRA_LOG_INFO(
      "===> Done. Compiled into:\n\t\t%d bytes of pronunciations,\n\t\t%d "
      "bytes of spelling trie,\n\t\t%d bytes of spelling-to-fixed_wordid "
      "trie,\n\t\t%d bytes of fixed_wordid-to-pron trie,\n\t\t%d bytes of "
      "removed spellings trie and \n\t\t%d bytes of fixed word ID "
      "storage\n\t\t... in %f ms ...",
      static_cast<int>(coder_.SerializedSize()),
      static_cast<int>(spellings_.SerializedSize()),
      static_cast<int>(spelling_to_fixed_.SerializedSize()),
      static_cast<int>(fixed_to_pron_.SerializedSize()),
      static_cast<int>(removed_spellings_.SerializedSize()),
      static_cast<int>(fixed_word_ids_.SerializedSize()), NowMs() - start);
  return true;
}

}  // namespace lyrra
}  // namespace speech
