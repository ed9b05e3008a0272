/*
 * Answers lexicon queries from five compiled tries and a pronunciation coder: word IDs map to
 * pronunciation keys, which the coder decodes into phone variants. Build compiles a combined
 * lexicon by encoding pronunciations first, then choosing fixed word IDs, then filling the
 * spelling and fixed-ID tables from the keys the coder returned. Every word lookup goes through
 * PronunciationKey, which tries the fixed-ID table before reading the word ID as a decimal key,
 * and "sil" is answered before any table is touched. Load and Save handle the tries in one shared
 * order, and Compare re-reads a source lexicon to check the compiled one.
 */
#include "engine/phonology/lexicon/marisa_lexicon.h"

#include <sys/time.h>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/phonology/lexicon/combined_lexicon.h"
#include "engine/phonology/lexicon/lexicon_compression_helper.h"

namespace speech {
namespace lyrra {
namespace {

// Compared by value in Variants, GetPhonemes and GetPronunciation, which answer it without any
// table lookup.
const char kSilence[] = "sil";

// Every trie of the file is built with this configuration.
constexpr int kTrieFlags = 5;

// Wall-clock time in milliseconds, used only to time Build; for example 2 s and 500 µs give
// 2000.5.
double NowMs() {
  timeval now;
  gettimeofday(&now, nullptr);
  return now.tv_sec * 1000.0 + now.tv_usec / 1000.0;
}

// Clears first so a rebuild does not mix in pairs of an earlier build, then adds the pairs in the
// map's sorted key order; the result is Build's success flag.
bool BuildKeyValueTrie(const std::map<std::string, uint32_t>& pairs,
                       MarisaKeyValueTrie<uint32_t>* trie) {
  trie->Clear();
  for (const auto& pair : pairs) trie->Add(pair.first, pair.second);
  return trie->Build(kTrieFlags);
}

// SpellingKey into *key, reusing its buffer.
void SetSpellingKey(const std::string& spelling, uint32_t index,
                    std::string* key) {
  // Worked example: ("ab", 3) gives "ab3", while ("ab", 12) gives "ab", a 0x01 byte, "12" and
  // another 0x01 byte, so it cannot equal "ab1" with index 2, which is "ab12".
  key->assign(spelling);
  if (index < 10) {
    *key += static_cast<char>('0' + index);
  } else {
    *key += '\x01';
    *key += std::to_string(index);
    *key += '\x01';
  }
}

}  // namespace

// Runs a worklist: the all-digit fixed IDs seed it, and each one whose own pronunciation key
// differs from its number fixes every word that holds that number as its key. Example: a fixed "3"
// with key 7 fixes each word whose key is 3, since the text "3" now reads as key 7. A fixed ID
// whose key equals its number, or that has no entry in `keys`, shadows nothing. Each word enters
// `fixed` at most once, so the loop ends after at most one pass per word.
void FixShadowedWordIds(const std::map<std::string, uint32_t>& keys,
                        std::set<std::string>* fixed) {
  std::vector<std::string> pending;
  uint32_t number;
  for (const std::string& id : *fixed) {
    if (ParseNumericWordId(id, &number)) pending.push_back(id);
  }
  // Without an all-digit fixed ID nothing can be shadowed, so the key-to-words index is not built.
  if (pending.empty()) return;
  // Holds pointers into the nodes of `keys`, which stay valid because `keys` is not modified while
  // the index is in use.
  std::map<uint32_t, std::vector<const std::string*>> words_of_key;
  for (const auto& word : keys) {
    words_of_key[word.second].push_back(&word.first);
  }
  while (!pending.empty()) {
    const std::string id = std::move(pending.back());
    pending.pop_back();
    const auto key = keys.find(id);
    // Words pushed below need not be all digits; those, IDs without an entry and IDs whose key is
    // their own number shadow nothing.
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

// Accepts only ASCII digits, so no sign or spaces; leading zeros are kept, so "007" and "7" both
// give 7. The value is checked after each digit in 64 bits, where it cannot wrap: "4294967295"
// gives UINT32_MAX, "4294967296" fails at its last digit. *key is written only on success.
bool ParseNumericWordId(const std::string& text, uint32_t* key) {
  if (text.empty()) return false;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > UINT32_MAX) return false;
  }
  *key = static_cast<uint32_t>(value);
  return true;
}

// Allocating form of SetSpellingKey, for callers without a buffer to reuse.
std::string SpellingKey(const std::string& spelling, uint32_t index) {
  std::string key;
  SetSpellingKey(spelling, index, &key);
  return key;
}

// Only the type tag is set; every table stays empty until Build or Load.
MarisaLexicon::MarisaLexicon() { set_type(kLexiconTypeMarisa); }

// The coder runs first because it fills *keys, which the shadowing rule, the fixed-ID loop and
// CompileSpellings all read. The fixed-ID dictionary is built before the loop because the loop
// records each ID's dictionary index; those indexes become the values of spelling_to_fixed_, which
// GetWordIdsForSpelling turns back into text.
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

  // Cleared first, so a second Build does not keep the IDs of the first.
  fixed_word_ids_.Clear();
  for (const std::string& id : fixed) fixed_word_ids_.AddKey(id);
  if (!fixed_word_ids_.Build(kTrieFlags)) {
    LYRRA_LOG_ERROR("Failed to construct fixed word ID dictionary");
    return false;
  }

  std::map<std::string, uint32_t> fixed_to_index;
  std::map<std::string, uint32_t> fixed_to_pron;
  bool missing = false;
  // Every missing ID is logged before failing, so one run reports them all. With skip_missing a
  // missing ID stays in fixed_word_ids_ but gets no fixed_to_pron_ entry.
  for (const std::string& id : fixed) {
    const auto pron = keys->find(id);
    if (pron == keys->end()) {
      LYRRA_LOG_ERROR("Failed to locate encoding offset for word ID \"%s\"",
                      id.c_str());
      if (!skip_missing) missing = true;
      continue;
    }
    uint32_t index;
    // Each ID was added to the dictionary above, so a miss here aborts the build.
    if (!fixed_word_ids_.Lookup(id, &index)) {
      LYRRA_LOG_ERROR("word ID: \"%s\": failed to lookup key!", id.c_str());
      return false;
    }
    fixed_to_index.emplace(id, index);
    fixed_to_pron[id] = pron->second;
  }
  if (missing) {
    LYRRA_LOG_ERROR(
        "Failed to locate encoding offset for some words. Failing.");
    return false;
  }

  // Fills the helper's spelling, spelling-to-fixed and removed-spelling tables, which become tries
  // below; fixed_to_index supplies the values of the spelling-to-fixed table.
  if (!helper.CompileSpellings(fixed, pruned, *keys, fixed_to_index)) {
    return false;
  }
  if (!BuildKeyValueTrie(helper.spellings(), &spellings_) ||
      !BuildKeyValueTrie(helper.spelling_to_fixed(), &spelling_to_fixed_) ||
      !BuildKeyValueTrie(fixed_to_pron, &fixed_to_pron_)) {
    return false;
  }
  // Only the removed spellings' text is kept, as keys of a plain dictionary, for ContainsSpelling.
  removed_spellings_.Clear();
  for (const auto& spelling : helper.removed_spellings()) {
    removed_spellings_.AddKey(spelling.first);
  }
  if (!removed_spellings_.Build(kTrieFlags)) return false;

  // Sizes are cast to int to match %d; the elapsed time is the difference of two NowMs readings.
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

// Example: a fixed "3" whose key is 7 yields 7, while an unfixed "3" yields 3; "cat" yields a key
// only if it is fixed.
bool MarisaLexicon::PronunciationKey(const std::string& word_id,
                                     uint32_t* key) const {
  if (word_id.empty()) return false;
  // Fixed word IDs first: they may be all digits too.
  return fixed_to_pron_.Lookup(word_id, key) ||
         ParseNumericWordId(word_id, key);
}

// "sil" needs no key: its single one-phone variant is built here.
bool MarisaLexicon::Variants(
    const std::string& word_id,
    std::vector<std::vector<std::string>>* variants) const {
  if (word_id == kSilence) {
    variants->assign(1, std::vector<std::string>{kSilence});
    return true;
  }
  uint32_t key;
  return PronunciationKey(word_id, &key) && coder_.DecodeAll(key, variants);
}

// Presence means variant 0 decodes to at least one phone, so a word with no pronunciations reads
// as absent.
bool MarisaLexicon::ContainsWordId(const std::string& word_id) const {
  return !word_id.empty() && !GetPhonemes(word_id, 0).empty();
}

bool MarisaLexicon::ContainsPron(const std::string& word_id,
                                 const std::string&) const {
  return ContainsWordId(word_id);
}

// A negative variant becomes a large index through the cast. The clear makes any failed decode
// return an empty list, whatever DecodeVariant left in phones; an unknown word also gives an empty
// list.
std::vector<std::string> MarisaLexicon::GetPhonemes(const std::string& word_id,
                                                    int variant) const {
  std::vector<std::string> phones;
  if (word_id == kSilence) {
    phones.push_back(kSilence);
    return phones;
  }
  uint32_t key;
  if (PronunciationKey(word_id, &key) &&
      !coder_.DecodeVariant(key, static_cast<uint32_t>(variant), false,
                            &phones)) {
    phones.clear();
  }
  return phones;
}

// Every variant counts, also beyond the third: words with many variants
// would otherwise read as absent.
int MarisaLexicon::NumVariants(const std::string& word_id) const {
  // Decodes every variant only to count them.
  std::vector<std::vector<std::string>> variants;
  return Variants(word_id, &variants) ? static_cast<int>(variants.size()) : 0;
}

std::vector<std::string> MarisaLexicon::GetPronunciations(
    const std::string& word_id) const {
  // JoinStrings turns each variant's phones into one text; the tests expect space-separated text
  // such as "b e d". An unknown word gives an empty list.
  std::vector<std::vector<std::string>> variants;
  std::vector<std::string> prons;
  if (!Variants(word_id, &variants)) return prons;
  for (const std::vector<std::string>& phones : variants) {
    prons.push_back(JoinStrings(phones));
  }
  return prons;
}

std::map<std::string, std::string> MarisaLexicon::GetPronunciationMap(
    const std::string& word_id) const {
  // The keys are decimal text ordered as strings, so with eleven variants the map runs "0", "1",
  // "10", "2" and so on.
  std::map<std::string, std::string> prons;
  const std::vector<std::string> list = GetPronunciations(word_id);
  for (size_t i = 0; i < list.size(); ++i) {
    prons[IntToString(static_cast<int>(i))] = list[i];
  }
  return prons;
}

// GetPhonemes joined, decoded straight into the text.
std::string MarisaLexicon::GetPronunciation(const std::string& word_id,
                                            int variant) const {
  // An unknown word, or a variant past the last (such as index 2 of a two-variant word), gives the
  // empty text.
  if (word_id == kSilence) return kSilence;
  std::string text;
  uint32_t key;
  if (PronunciationKey(word_id, &key) &&
      !coder_.DecodeVariantText(key, static_cast<uint32_t>(variant), &text)) {
    text.clear();
  }
  return text;
}

std::string MarisaLexicon::GetPronunciationById(
    const std::string& word_id, const std::string& variant_id) const {
  return GetPronunciation(word_id, StringToInt(variant_id));
}

// Probes indexes 0, 1, 2 and so on until the first miss, so a spelling's indexes must run from 0
// without gaps. If index 0 is in spelling_to_fixed_, every ID of the spelling comes from there as
// an index into fixed_word_ids_; otherwise spellings_ gives pronunciation keys, returned as
// decimal text. Example: "read" finds "read0" and "read1", reverse-looks them up to "read_now" and
// "read_past", and stops at "read2".
std::vector<std::string> MarisaLexicon::GetWordIdsForSpelling(
    const std::string& spelling) const {
  std::vector<std::string> ids;
  // One key buffer for every probe: assign keeps its capacity.
  std::string key;
  SetSpellingKey(spelling, 0, &key);
  uint32_t index = 0;
  uint32_t value;
  if (spelling_to_fixed_.Lookup(key, &value)) {
    do {
      std::string id;
      // An index beyond the dictionary or a failed reverse lookup drops the IDs already gathered
      // and returns nothing.
      if (value >= fixed_word_ids_.NumKeys() ||
          !fixed_word_ids_.ReverseLookup(value, &id)) {
        LYRRA_LOG_ERROR("spelling \"%s\": Failed to restore word ID from key",
                        spelling.c_str());
        return {};
      }
      ids.push_back(std::move(id));
      SetSpellingKey(spelling, ++index, &key);
    } while (spelling_to_fixed_.Lookup(key, &value));
    return ids;
  }
  // Reached only when index 0 is not fixed; for example "cat0" holding key 5 gives "5". A spelling
  // in neither table gives an empty list.
  while (spellings_.Lookup(key, &value)) {
    ids.push_back(std::to_string(value));
    SetSpellingKey(spelling, ++index, &key);
  }
  return ids;
}

// removed_spellings_ holds the spellings pruned at compile time, which have no word IDs but still
// count as known.
bool MarisaLexicon::ContainsSpelling(const std::string& spelling) const {
  return Lexicon::ContainsSpelling(spelling) ||
         removed_spellings_.Contains(spelling);
}

// This accessor and the five below log an error and return an empty value; the tests expect one
// logged error per call.
std::vector<std::string> MarisaLexicon::GetSpellings(const std::string&) const {
  LogNotSupported();
  return {};
}

std::string MarisaLexicon::ReservedText() const {
  LogNotSupported();
  return "";
}

int MarisaLexicon::NumEntries() const {
  LogNotSupported();
  return 0;
}

std::string MarisaLexicon::GetEntryText(const std::string&) const {
  LogNotSupported();
  return "";
}

std::vector<std::string> MarisaLexicon::GetAllWordIds() const {
  LogNotSupportedCurrently();
  return {};
}

std::vector<std::string> MarisaLexicon::GetAllSpellings() const {
  LogNotSupportedCurrently();
  return {};
}

// The six members load in the order Save writes them, stopping at the first failure and leaving
// the later ones unloaded; the second argument is ignored.
bool MarisaLexicon::Load(FileResource* resource, bool) {
  return spellings_.Load(resource) && spelling_to_fixed_.Load(resource) &&
         fixed_to_pron_.Load(resource) && coder_.Load(resource) &&
         removed_spellings_.Load(resource) && fixed_word_ids_.Load(resource);
}

// The two header lines come before the records; the result depends only on the member saves, whose
// order must match Load's.
bool MarisaLexicon::Save(FileResource* resource) const {
  resource->Printf("GLOSS_WAY lexicon\n");
  resource->Printf("Format 05\n");
  return spellings_.Save(resource) && spelling_to_fixed_.Save(resource) &&
         fixed_to_pron_.Save(resource) && coder_.Save(resource) &&
         removed_spellings_.Save(resource) && fixed_word_ids_.Save(resource);
}

// Walks every spelling of the combined lexicon and pairs its word IDs with this lexicon's by
// position, so both must list a spelling's IDs in the same order. For each pair it checks that the
// compressed ID is present, then the variant counts, then each variant phone by phone. The first
// mismatch logs one error and returns false; against any other lexicon type it warns and returns
// true.
bool MarisaLexicon::Compare(const Lexicon& other) const {
  if (other.type() != kLexiconTypeCombined) {
    LYRRA_LOG_WARNING(
        "Can only compare spelling-only lexicon against combined lexicon!");
    return true;
  }
  LYRRA_LOG_INFO("Comparing against combined lexicon ...");
  for (const std::string& spelling : other.GetAllSpellings()) {
    const std::vector<std::string> original = other.GetWordIdsForSpelling(spelling);
    const std::vector<std::string> compressed = GetWordIdsForSpelling(spelling);
    if (original.size() != compressed.size()) {
      LYRRA_LOG_ERROR(
          "Spelling \"%s\": Mismatching number of word IDs: %d in combined lex "
          "and %d in compressed",
          spelling.c_str(), static_cast<int>(original.size()),
          static_cast<int>(compressed.size()));
      return false;
    }
    for (size_t k = 0; k < original.size(); ++k) {
      const std::string& a = original[k];
      const std::string& b = compressed[k];
      if (!ContainsWordId(b)) {
        LYRRA_LOG_ERROR(
            "Failed to find numeric word ID (original: \"%s\") in the "
            "compressed lexicon",
            a.c_str());
        return false;
      }
      const int variants = other.NumVariants(a);
      if (variants != NumVariants(b)) {
        LYRRA_LOG_ERROR(
            "word ID \"%s\": Mismatching number of pronunciations (original: "
            "%d vs. compressed: %d)!",
            a.c_str(), variants, NumVariants(b));
        return false;
      }
      for (int v = 0; v < variants; ++v) {
        const std::vector<std::string> phones = other.GetPhonemes(a, v);
        const std::vector<std::string> ours = GetPhonemes(b, v);
        if (phones.size() != ours.size()) {
          LYRRA_LOG_ERROR(
              "word ID \"%s\", variant %d: Mismatching number of phones "
              "(original: %d vs. compressed: %d)!",
              a.c_str(), v, static_cast<int>(phones.size()),
              static_cast<int>(ours.size()));
          return false;
        }
        for (size_t p = 0; p < phones.size(); ++p) {
          if (phones[p] != ours[p]) {
            LYRRA_LOG_ERROR(
                "word ID \"%s\", variant %d: Mismatching phones (original: %s "
                "vs. compressed: %s)!",
                a.c_str(), v, phones[p].c_str(), ours[p].c_str());
            return false;
          }
        }
      }
    }
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
