/*
 * Keeps a lexicon as one string dictionary plus a compressed array with one value per dictionary
 * key id. A word id's value is its pronunciation record from coder_. A spelling's words are stored
 * as keys of the form spelling key plus "?", numbered from 0, whose values are the key ids of
 * those words. Compile builds coder_, dictionary_ and ids_; Save writes them in that order, and
 * Load reads them back in the same order. reader_ must be re-initialised over ids_ whenever ids_
 * changes, because every lookup reads values through it.
 */
#include "gen2/phonology/lexicon/binary_lexicon.h"

#include <map>

#include "engine/common/core/logger.h"
#include "engine/phonology/lexicon/marisa_lexicon.h"
#include "gen2/phonology/lexicon/compiled_word.h"
#include "gen2/phonology/lexicon/lexicon_header.h"

namespace speech {
namespace lyrra {
namespace {

constexpr int kBinaryTrieOption = 5;

std::string BinarySpellingKey(const std::string& spelling, uint32_t index) {
  // The trailing '?' is what IsSpellingKeyForm tests, and Compile refuses any word id that ends in
  // '?'.
  return SpellingKey(spelling, index) + "?";
}

// Spelling keys share the dictionary with word ids; their values are key
// ids, which would decode as some other word's record.
bool IsSpellingKeyForm(const std::string& id) {
  return !id.empty() && id.back() == '?';
}

}  // namespace

BinaryLexicon::BinaryLexicon(const Phonology* phonology)
    : phonology_(phonology) {
  // Load overwrites type_ from the file's header and refuses any type other than kBinary.
  type_ = kBinary;
}

bool BinaryLexicon::FillWord(uint32_t key, LexicalWord* word) const {
  // Spelling values are key ids read from the file.
  if (key >= dictionary_.NumKeys()) return false;
  // For a word key this value is the pronunciation record stored by Compile.
  const uint32_t record = static_cast<uint32_t>(reader_->GetConst(key));
  std::string id;
  if (!dictionary_.ReverseLookup(key, &id)) {
    LYRRA_LOG_ERROR("Failed to fetch word ID from dict!");
    return false;
  }
  return FillWordFromRecord(*phonology_, coder_, id, record, word);
}

bool BinaryLexicon::LookupWordId(const std::string& id, LexicalWord* word) {
  // The silence word never goes through the dictionary.
  if (id == kSilenceWordId) {
    FillSilenceWord(*phonology_, word);
    return true;
  }
  uint32_t key;
  // A spelling key's value is a key id, not a pronunciation record, so ids in spelling-key form
  // are never decoded as words.
  if (!IsSpellingKeyForm(id) && dictionary_.Lookup(id, &key) &&
      FillWord(key, word)) {
    return true;
  }
  *word = LexicalWord(phonology_->legal_vowels());
  return false;
}

bool BinaryLexicon::LookupSpelling(const std::string& spelling,
                                   std::vector<LexicalWord>* words) {
  std::vector<uint32_t> keys;
  uint32_t key;
  // Keys are numbered from 0 and walked until one is absent. For example, a spelling with three
  // words has keys 0, 1 and 2, and the lookup of key 3 ends the loop.
  for (uint32_t j = 0; dictionary_.Lookup(BinarySpellingKey(spelling, j), &key);
       ++j) {
    // An empty id array, as left by a failed Load, means there are no values to read.
    if (ids_.word_count() == 0) {
      LYRRA_LOG_ERROR("spelling \"%s\": Failed to restore word ID from key",
                      spelling.c_str());
      return false;
    }
    keys.push_back(static_cast<uint32_t>(reader_->GetConst(key)));
  }
  if (keys.empty()) return false;
  words->resize(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    // One bad word key fails the whole lookup. Words filled before it stay in |words|.
    if (!FillWord(keys[i], &(*words)[i])) return false;
  }
  return true;
}

bool BinaryLexicon::HasWordId(const std::string& id) {
  return !id.empty() && !IsSpellingKeyForm(id) && dictionary_.Contains(id);
}

bool BinaryLexicon::HasSpelling(const std::string& spelling) {
  // Only key 0 is checked, because Compile numbers each spelling's keys from 0.
  return !spelling.empty() &&
         dictionary_.Contains(BinarySpellingKey(spelling, 0));
}

int BinaryLexicon::NumWords() {
  LYRRA_LOG_ERROR("Unimplemented for binary lexicons!");
  return -1;
}

bool BinaryLexicon::Load(FileResource* file) {
  // Load reads in the order Save writes: header, coder, dictionary, ids.
  if (!ReadLexiconHeader(file, &type_)) {
    LYRRA_LOG_ERROR("Failed to read lexicon type!");
    return false;
  }
  if (type_ != kBinary) {
    LYRRA_LOG_ERROR("Wrong type of lexicon!");
    return false;
  }
  if (!coder_.Load(file)) {
    LYRRA_LOG_ERROR("Failed to load pron coder!");
    return false;
  }
  if (!dictionary_.Load(file)) {
    LYRRA_LOG_ERROR("Failed to load dict!");
    return false;
  }
  std::string error;
  if (!ids_.Load(file) ||
      !ShrunkArray::IsValid(ids_.words(), ids_.word_count(), ids_.decode_key(),
                            dictionary_.NumKeys(), &error)) {
    // After a failure, reader_ points at the cleared array, so later lookups find no values
    // instead of stale ones.
    ids_.Clear();
    reader_->Init(ids_.words(), ids_.decode_key());
    LYRRA_LOG_ERROR("Failed to load ID mappings!");
    return false;
  }
  reader_->Init(ids_.words(), ids_.decode_key());
  return true;
}

bool BinaryLexicon::Save(FileResource* file) const {
  file->Printf("GLOSS_WAY lexicon\n");
  file->Printf("Format 06\n");
  return coder_.Save(file) && dictionary_.Save(file) && ids_.Save(file);
}

void BinaryLexicon::StoreIds(const std::vector<uint32_t>& values) {
  ids_.Clear();
  if (!values.empty()) {
    std::vector<uint64_t> words;
    ShrunkArray::Build(values.data(), values.size(), 3,
                       ids_.mutable_decode_key(), &words);
    ids_.SetWords(words);
  }
  // reader_ is re-initialised even when |values| is empty, so it never points at the old array.
  reader_->Init(ids_.words(), ids_.decode_key());
}

bool BinaryLexicon::Compile(const FlexibleLexicon& lexicon) {
  std::map<std::string, uint32_t> prons;
  if (!coder_.Build(*phonology_, lexicon, kBinaryTrieOption, &prons)) {
    LYRRA_LOG_ERROR("Failed to encode pronunciations");
    return false;
  }
  dictionary_.Clear();
  for (const auto& word : lexicon.words()) {
    // A word id ending in '?' would be taken for a spelling key.
    if (IsSpellingKeyForm(word.first)) {
      LYRRA_LOG_ERROR("Spelling ID already exists as a word ID!");
      return false;
    }
    dictionary_.AddKey(word.first);
  }
  std::vector<std::string> spellings;
  lexicon.Spellings(&spellings);
  for (const std::string& spelling : spellings) {
    const std::vector<const LexicalWord*>* words =
        lexicon.FindSpelling(spelling);
    if (words == nullptr) {
      LYRRA_LOG_ERROR("Failed to find word IDs for spelling \"%s\"",
                      spelling.c_str());
      return false;
    }
    // One key per word sharing the spelling, numbered in FindSpelling's order.
    for (size_t j = 0; j < words->size(); ++j) {
      dictionary_.AddKey(BinarySpellingKey(spelling, static_cast<uint32_t>(j)));
    }
  }
  if (!dictionary_.Build(kBinaryTrieOption)) {
    LYRRA_LOG_ERROR("Failed to construct string dictionary!");
    return false;
  }

  // Key ids exist only once the dictionary is built, so the mappings need this second pass.
  std::map<uint32_t, uint32_t> word_map;
  bool missing = false;
  for (const auto& word : lexicon.words()) {
    uint32_t key;
    if (!dictionary_.Lookup(word.first, &key)) {
      LYRRA_LOG_ERROR("word ID: \"%s\": failed to lookup key!",
                      word.first.c_str());
      return false;
    }
    const auto pron = prons.find(word.first);
    if (pron == prons.end()) {
      LYRRA_LOG_ERROR("Failed to pronunciation for word \"%s\"!",
                      word.first.c_str());
      // Logging every missing pronunciation before failing reports all such words, not just the
      // first.
      missing = true;
      continue;
    }
    word_map[key] = pron->second;
  }
  if (missing) {
    LYRRA_LOG_ERROR("Failed to construct word to pronunciation mapping!");
    return false;
  }

  std::map<uint32_t, uint32_t> spelling_map;
  for (const std::string& spelling : spellings) {
    const std::vector<const LexicalWord*>& words =
        *lexicon.FindSpelling(spelling);
    for (size_t j = 0; j < words.size(); ++j) {
      const std::string key_text =
          BinarySpellingKey(spelling, static_cast<uint32_t>(j));
      uint32_t key, word_key;
      if (!dictionary_.Lookup(key_text, &key)) {
        LYRRA_LOG_ERROR("spelling: \"%s\": failed to lookup key!",
                        key_text.c_str());
        return false;
      }
      if (!dictionary_.Lookup(words[j]->id(), &word_key)) {
        LYRRA_LOG_ERROR("word ID: \"%s\": failed to lookup key!",
                        words[j]->id().c_str());
        return false;
      }
      spelling_map[key] = word_key;
    }
  }

  // Every key must get exactly one value. For example, 10 word ids and 4 spelling keys need
  // exactly 14 keys.
  if (dictionary_.NumKeys() != word_map.size() + spelling_map.size()) {
    LYRRA_LOG_ERROR("Invalid size of mappings!");
    LYRRA_LOG_ERROR("Failed to construct spelling to word mapping!");
    return false;
  }
  // Values are indexed by key id, so the array is exactly as long as the dictionary.
  std::vector<uint32_t> values(dictionary_.NumKeys(), 0);
  std::vector<bool> is_word(values.size(), false);
  for (const auto& word : word_map) {
    values[word.first] = word.second;
    is_word[word.first] = true;
  }
  for (const auto& spelling : spelling_map) {
    // A key id that is both a word and a spelling key could hold only one of its two values.
    if (is_word[spelling.first]) {
      LYRRA_LOG_ERROR("Spelling ID already exists as a word ID!");
      LYRRA_LOG_ERROR("Failed to construct spelling to word mapping!");
      return false;
    }
    values[spelling.first] = spelling.second;
  }
  StoreIds(values);
  return true;
}

}  // namespace lyrra
}  // namespace speech
