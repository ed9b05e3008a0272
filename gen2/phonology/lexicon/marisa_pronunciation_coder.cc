/*
 * Turns every word's pronunciations and syntax class into one byte record and numbers the distinct
 * records with a trie. Build encodes each word with the mapping and adds a trailer byte for a
 * non-zero class. It then builds the trie and looks each record up again to learn its key. Decode
 * reverses that for one key. Save and Load handle the record trie first and then the mapping, so
 * the two must stay in the same order.
 */
#include "gen2/phonology/lexicon/marisa_pronunciation_coder.h"

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace gen2 {
namespace {

// The trailer is a single byte, so n plus the class may not exceed 255. With n = 50, classes up to
// 205 fit.
constexpr uint32_t kMaxTrailer = 255;
const char kPronunciationSeparator[] = "|";

}  // namespace

bool MarisaPronunciationCoder::Build(const Phonology& phonology,
                                     const FlexibleLexicon& lexicon,
                                     int option,
                                     std::map<std::string, uint32_t>* keys) {
  // The mapping has to exist first, because NumSymbols(), which the trailer check uses, comes from
  // it.
  if (!mapping_.Build(phonology, option)) {
    LYRRA_LOG_ERROR("Failed to construct pron-to-char mapping!");
    return false;
  }
  // Cleared so that a second Build starts from an empty trie.
  records_.Clear();
  // Keyed by word id and kept until the trie is built, because key ids are known only after that.
  std::map<std::string, std::string> records;
  for (const auto& entry : lexicon.words()) {
    const LexicalWord& word = *entry.second;
    std::string record;
    // A trailer past 255 would wrap and decode as a symbol.
    const bool trailer_fits =
        word.syn() >= 0 && NumSymbols() + word.syn() <= kMaxTrailer;
    if (!trailer_fits || !mapping_.EncodeWord(word, &record)) {
      LYRRA_LOG_ERROR("word ID \"%s\": failed to encode pron",
                      entry.first.c_str());
      return false;
    }
    // Class 0 adds no byte. Decode reads a last byte below n as the class-0 case, since encoded
    // symbol bytes stay below n.
    if (word.syn() != 0) {
      record.push_back(static_cast<char>(NumSymbols() + word.syn()));
    }
    // Equal records added more than once end up sharing one key id.
    records_.AddKey(record);
    records[entry.first] = std::move(record);
  }
  if (!records_.Build(option)) {
    LYRRA_LOG_ERROR("Failed to construct pronunciation trie!");
    return false;
  }
  for (const auto& record : records) {
    uint32_t key;
    if (!records_.Lookup(record.second, &key)) {
      LYRRA_LOG_ERROR(
          "Failed to lookup pron key ID for word ID \"%s\" in trie!",
          record.first.c_str());
      return false;
    }
    (*keys)[record.first] = key;
  }
  return true;
}

bool MarisaPronunciationCoder::Decode(
    uint32_t key, std::vector<std::vector<std::string>>* prons,
    int* syntax) const {
  *syntax = 0;
  std::string record;
  // A key at or past the record count is refused before ReverseLookup.
  if (key >= records_.NumKeys() || !records_.ReverseLookup(key, &record)) {
    LYRRA_LOG_ERROR("Failed to restore key for word ID \"%d\"",
                    static_cast<int>(key));
    return false;
  }
  // Cast through unsigned char so bytes above 127 read as 128 to 255. For example, with n = 40 a
  // last byte of 43 gives class 3 and is removed.
  const uint32_t last = static_cast<unsigned char>(record.back());
  if (last >= NumSymbols()) {
    *syntax = static_cast<int>(last - NumSymbols());
    record.pop_back();
  }
  std::vector<std::string> symbols;
  if (!mapping_.Decode(record, &symbols)) {
    LYRRA_LOG_ERROR("Failed to decode key for word ID \"%d\"",
                    static_cast<int>(key));
    return false;
  }
  // Opens the first pronunciation, and each "|" symbol opens another, so k separators give k+1
  // lists. They are appended after whatever *prons already held.
  prons->emplace_back();
  for (std::string& symbol : symbols) {
    if (symbol == kPronunciationSeparator) {
      prons->emplace_back();
    } else {
      prons->back().push_back(std::move(symbol));
    }
  }
  return true;
}

bool MarisaPronunciationCoder::Save(FileResource* file) const {
  // A failing record trie logs nothing here. The mapping follows, the same order Load reads in.
  if (!records_.Save(file)) return false;
  if (!mapping_.Save(file)) {
    LYRRA_LOG_ERROR("Failed to save phone mapping!");
    return false;
  }
  return true;
}

bool MarisaPronunciationCoder::Load(FileResource* file) {
  if (!records_.Load(file)) return false;
  if (!mapping_.Load(file)) {
    LYRRA_LOG_ERROR("Failed to load phone mapping!");
    return false;
  }
  return true;
}

}  // namespace gen2
}  // namespace lyrra
}  // namespace speech
