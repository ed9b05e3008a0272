/*
 * Implements the Format 05 lexicon. Compile encodes every pronunciation first, because the
 * resulting pronunciation keys feed the fixed-id, spelling and id-to-key tables. Load reads the
 * header and then the blocks in the same order Save writes them. Lookups turn a word id into a
 * pronunciation key, from the fixed table or by reading decimal digits, and then decode it. A
 * spelling is tried in the fixed-word trie before the numeric one.
 */
#include "gen2/phonology/lexicon/compressed_lexicon.h"

#include <utility>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/phonology/lexicon/marisa_lexicon.h"
#include "gen2/phonology/lexicon/compiled_word.h"
#include "gen2/phonology/lexicon/lexicon_compression_helper.h"
#include "gen2/phonology/lexicon/lexicon_header.h"

namespace speech {
namespace lyrra {
namespace {

// Passed to every trie Build here and to the coder, so all tables of one file are built alike.
constexpr int kCompressedTrieOption = 5;

// Clearing first lets a second Compile replace the tables. Because std::map iterates in key order,
// the keys are added sorted.
bool BuildPairs(const std::map<std::string, uint32_t>& pairs,
                MarisaKeyValueTrie<uint32_t>* trie) {
  trie->Clear();
  for (const auto& pair : pairs) trie->Add(pair.first, pair.second);
  return trie->Build(kCompressedTrieOption);
}

}  // namespace

CompressedLexicon::CompressedLexicon(const Phonology* phonology)
    : phonology_(phonology) {
  type_ = kCompressed;
}

bool CompressedLexicon::PronunciationKeyForWordId(const std::string& id,
                                                  uint32_t* key) const {
  // Numbers come from page markup: one past the records is a miss.
  return fixed_to_pron_.Lookup(id, key) ||
         (ParseNumericWordId(id, key) && *key < coder_.NumRecords());
}

bool CompressedLexicon::LookupWordId(const std::string& id,
                                     LexicalWord* word) {
  *word = LexicalWord(phonology_->legal_vowels());
  if (id.empty()) return false;
  if (id == kSilenceWordId) {
    FillSilenceWord(*phonology_, word);
    return true;
  }
  uint32_t key;
  return PronunciationKeyForWordId(id, &key) &&
         FillWordFromRecord(*phonology_, coder_, id, key, word);
}

std::vector<std::string> CompressedLexicon::WordIdsForSpelling(
    const std::string& spelling) const {
  std::vector<std::string> ids;
  uint32_t value;
  // Only key 0 decides which trie answers: when it is in the fixed trie, any numeric words of that
  // spelling are not returned.
  if (spelling_to_fixed_.Lookup(SpellingKey(spelling, 0), &value)) {
    uint32_t j = 0;
    do {
      std::string id;
      // The stored value is the fixed id's key id in fixed_ids_, and the reverse lookup turns it
      // back into the id string. If that fails, the whole spelling yields no ids.
      if (!fixed_ids_.ReverseLookup(value, &id)) {
        LYRRA_LOG_ERROR("spelling \"%s\": Failed to restore word ID from key",
                        spelling.c_str());
        return {};
      }
      ids.push_back(std::move(id));
    } while (spelling_to_fixed_.Lookup(SpellingKey(spelling, ++j), &value));
    return ids;
  }
  // Stops at the first missing j, so a spelling's words are found only while their keys run
  // without gaps from 0.
  for (uint32_t j = 0; spellings_.Lookup(SpellingKey(spelling, j), &value);
       ++j) {
    ids.push_back(Uint32ToString(value));
  }
  return ids;
}

bool CompressedLexicon::LookupSpelling(const std::string& spelling,
                                       std::vector<LexicalWord>* words) {
  const std::vector<std::string> ids = WordIdsForSpelling(spelling);
  words->resize(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    // Each id goes back through LookupWordId, so numeric ids take the decimal path and fixed ids
    // the fixed table.
    if (!LookupWordId(ids[i], &(*words)[i])) return false;
  }
  return !ids.empty();
}

bool CompressedLexicon::HasWordId(const std::string& id) {
  if (id.empty()) return false;
  if (id == kSilenceWordId) return true;
  uint32_t key;
  // Decodes the record only to check it, without building a word.
  std::vector<std::vector<std::string>> prons;
  int syntax;
  return PronunciationKeyForWordId(id, &key) &&
         coder_.Decode(key, &prons, &syntax);
}

bool CompressedLexicon::HasSpelling(const std::string& spelling) {
  std::vector<LexicalWord> words;
  // Runs a full lookup first. The removed-spellings check makes a spelling with no words still
  // count as known.
  return LookupSpelling(spelling, &words) ||
         removed_spellings_.Contains(spelling);
}

int CompressedLexicon::NumWords() {
  LYRRA_LOG_ERROR("Unimplemented for compressed lexicons!");
  return -1;
}

bool CompressedLexicon::Load(FileResource* file) {
  const char* error = nullptr;
  // ReadLexiconHeader also sets type_. Each later check runs only if the earlier ones passed, so
  // the error names the first block that failed.
  if (!ReadLexiconHeader(file, &type_)) {
    error = "Failed to read lexicon type!";
  } else if (type_ != kCompressed) {
    error = "Wrong type of lexicon!";
  } else if (!spellings_.Load(file)) {
    error = "Failed to load spelling trie!";
  } else if (!spelling_to_fixed_.Load(file)) {
    error = "Failed to load spelling to fixed words trie!";
  } else if (!fixed_to_pron_.Load(file)) {
    error = "Failed to load words to pron trie!";
  } else if (!coder_.Load(file)) {
    error = "Failed to load pron coder!";
  } else if (!removed_spellings_.Load(file)) {
    error = "Failed to load pruned spelling dictionary!";
  } else if (!fixed_ids_.Load(file)) {
    error = "Failed to load fixed words dictionary!";
  }
  if (error == nullptr) return true;
  LYRRA_LOG_ERROR("%s", error);
  return false;
}

bool CompressedLexicon::Save(FileResource* file) const {
  // The header lines must be what ReadLexiconHeader accepts as this type. The blocks follow in
  // Load's order.
  file->Printf("GLOSS_WAY lexicon\n");
  file->Printf("Format 05\n");
  return spellings_.Save(file) && spelling_to_fixed_.Save(file) &&
         fixed_to_pron_.Save(file) && coder_.Save(file) &&
         removed_spellings_.Save(file) && fixed_ids_.Save(file);
}

bool CompressedLexicon::Compile(const FlexibleLexicon& lexicon,
                                const std::set<std::string>& fixed,
                                const std::set<std::string>& removed,
                                std::map<std::string, uint32_t>* pron_keys) {
  // Fills pron_keys for every word; each later step looks up keys there.
  if (!coder_.Build(*phonology_, lexicon, kCompressedTrieOption, pron_keys)) {
    LYRRA_LOG_ERROR("Failed to encode pronunciations");
    return false;
  }
  std::set<std::string> all_fixed = fixed;
  // all_fixed may grow here, and every step below uses it rather than `fixed`.
  FixShadowedWordIds(*pron_keys, &all_fixed);
  fixed_ids_.Clear();
  for (const std::string& id : all_fixed) fixed_ids_.AddKey(id);
  // Built before the loop because the loop needs each fixed id's key id.
  if (!fixed_ids_.Build(kCompressedTrieOption)) {
    LYRRA_LOG_ERROR("Failed to construct fixed word ID dictionary");
    return false;
  }

  std::map<std::string, uint32_t> fixed_to_pron;
  std::map<std::string, uint32_t> fixed_index;
  bool missing = false;
  for (const std::string& id : all_fixed) {
    const auto pron = pron_keys->find(id);
    if (pron == pron_keys->end()) {
      LYRRA_LOG_ERROR("Failed to locate encoding offset for word ID \"%s\"",
                      id.c_str());
      // Keeps going so that every fixed id without a key is logged before Compile fails.
      missing = true;
      continue;
    }
    uint32_t index;
    if (!fixed_ids_.Lookup(id, &index)) {
      LYRRA_LOG_ERROR("word ID: \"%s\": failed to lookup key!", id.c_str());
      return false;
    }
    fixed_to_pron[id] = pron->second;
    fixed_index[id] = index;
  }
  if (missing) {
    LYRRA_LOG_ERROR(
        "Failed to locate encoding offset for some words. Failing.");
    return false;
  }

  gen2::LexiconCompressionHelper helper(&lexicon);
  // The helper takes the pronunciation keys and fixed key ids and produces the two spelling tables
  // built next.
  if (!helper.Build(*pron_keys, fixed_index)) return false;
  if (!BuildPairs(helper.spelling_key_to_pronunciation(), &spellings_)) {
    LYRRA_LOG_ERROR("Failed to construct spell/wordid mapping!");
    return false;
  }
  if (!BuildPairs(helper.spelling_key_to_fixed_index(), &spelling_to_fixed_)) {
    LYRRA_LOG_ERROR("Failed to construct spell/fixed wordid mapping!");
    return false;
  }
  if (!BuildPairs(fixed_to_pron, &fixed_to_pron_)) {
    LYRRA_LOG_ERROR("Failed to construct wordid/pron mapping!");
    return false;
  }
  removed_spellings_.Clear();
  for (const std::string& spelling : removed) {
    removed_spellings_.AddKey(spelling);
  }
  if (!removed_spellings_.Build(kCompressedTrieOption)) return false;

  // Logged at debug level, so the tests' check for nothing above debug still passes.
  LYRRA_LOG_DEBUG(
      "===> Done. Compiled into:\n\t\t%d bytes of pronunciations,\n\t\t%d "
      "bytes of spelling trie,\n\t\t%d bytes of spelling-to-fixed_wordid "
      "trie,\n\t\t%d bytes of fixed_wordid-to-pron trie,\n\t\t%d bytes of "
      "removed spellings trie and \n\t\t%d bytes of fixed word ID "
      "storage\n",
      static_cast<int>(coder_.SerializedSize()),
      static_cast<int>(spellings_.SerializedSize()),
      static_cast<int>(spelling_to_fixed_.SerializedSize()),
      static_cast<int>(fixed_to_pron_.SerializedSize()),
      static_cast<int>(removed_spellings_.SerializedSize()),
      static_cast<int>(fixed_ids_.SerializedSize()));
  return true;
}

}  // namespace lyrra
}  // namespace speech
