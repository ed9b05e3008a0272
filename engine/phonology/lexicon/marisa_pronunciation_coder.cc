/*
 * Turns each lexicon entry's pronunciation variants into one code byte string through
 * PronunciationCharMapping. It stores the distinct codes as keys of the MarisaDictionary prons_
 * and hands out each word's key ID. Every decode path first restores a code by key through
 * RestoreCode, then decodes it with mapping_. FindVariant narrows a code to one variant's bytes by
 * separator search before decoding. Save and Load handle the trie record first and the mapping
 * record second.
 */
#include "engine/phonology/lexicon/marisa_pronunciation_coder.h"

#include <string_view>

#include "engine/common/core/logger.h"
#include "engine/phonology/lexicon/combined_lexicon.h"

namespace speech {
namespace lyrra {
namespace {

// Variants are separated by this phone text; DecodeAll splits decoded phones by comparing against
// it.
const char kSeparator[] = "|";

}  // namespace

bool EncodeEntryPronunciations(const PronunciationCharMapping& mapping,
                               const LexiconProto::Entry& entry,
                               std::string* codes) {
  codes->clear();
  // Every variant but the last gets " |" appended, so variants "A B" and "C" become the codes of
  // A, B, | and C; Encode appends, and on failure *codes keeps what was encoded so far.
  for (int i = 0; i < entry.p_size(); ++i) {
    std::string text = entry.p(i).v();
    if (i + 1 < entry.p_size()) text += std::string(" ") + kSeparator;
    if (!mapping.Encode(text, codes)) return false;
  }
  return true;
}

bool MarisaPronunciationCoder::Build(const TreeMap& params,
                                     const CombinedLexicon& lexicon, int flags,
                                     std::map<std::string, uint32_t>* keys) {
  LYRRA_LOG_INFO("Assembling pronunciations ...");
  // Entries can only be encoded once the mapping exists; clearing prons_ drops keys an earlier
  // Build added.
  if (!mapping_.Build(params, flags)) {
    LYRRA_LOG_ERROR("Failed to construct pron-to-char mapping!");
    return false;
  }
  prons_.Clear();
  std::map<std::string, std::string> codes;
  // Each entry adds its code, but equal codes end up as one trie key; for a repeated word ID the
  // map keeps the later code while the earlier one stays in the trie.
  for (int i = 0; i < lexicon.NumEntries(); ++i) {
    const LexiconProto::Entry& entry = *lexicon.GetEntry(i);
    std::string code;
    if (!EncodeEntryPronunciations(mapping_, entry, &code)) {
      LYRRA_LOG_ERROR("word ID \"%s\": failed to encode pron",
                      entry.id().c_str());
      return false;
    }
    prons_.AddKey(code);
    codes[entry.id()] = code;
  }
  if (!prons_.Build(flags)) {
    LYRRA_LOG_ERROR("Failed to construct pronunciation trie!");
    return false;
  }
  // Key IDs exist only after prons_.Build, hence this second pass; entries of *keys for other word
  // IDs are left as they are.
  for (const auto& word : codes) {
    uint32_t key;
    if (!prons_.Lookup(word.second, &key)) {
      LYRRA_LOG_ERROR("Failed to lookup pron key ID for word ID \"%s\" in trie!",
                      word.first.c_str());
      return false;
    }
    (*keys)[word.first] = key;
  }
  // NumKeys counts distinct codes, so it can be lower than the number of entries.
  LYRRA_LOG_INFO("Done. Constructed pronunciations for %d entries.",
                 static_cast<int>(prons_.NumKeys()));
  return true;
}

bool MarisaPronunciationCoder::RestoreCode(uint32_t key,
                                           std::string* code) const {
  // The range test keeps word IDs from outside away from the trie library.
  if (key >= prons_.NumKeys() || !prons_.ReverseLookup(key, code)) {
    LYRRA_LOG_ERROR("Failed to restore key for word ID \"%u\"", key);
    return false;
  }
  return true;
}

bool MarisaPronunciationCoder::DecodeCode(
    uint32_t key, std::vector<std::string>* phones) const {
  std::string code;
  if (!RestoreCode(key, &code)) return false;
  if (!mapping_.Decode(code, phones)) {
    LYRRA_LOG_ERROR("Failed to decode key for word ID \"%u\"", key);
    return false;
  }
  return true;
}

bool MarisaPronunciationCoder::FindVariant(uint32_t key, uint32_t variant,
                                           bool keep_separator,
                                           std::string* code,
                                           std::string_view* bytes) const {
  if (!RestoreCode(key, code)) return false;
  // A damaged code fails whichever variant is asked for.
  if (!mapping_.Check(*code)) {
    LYRRA_LOG_ERROR("Failed to decode key for word ID \"%u\"", key);
    return false;
  }
  // One separator is skipped per earlier variant: for code bytes A B | C, variant 1 finds the
  // separator at 2 and starts at 3, while variant 2 finds none from 3 and reports skipped + 1 = 2
  // variants.
  size_t begin = 0;
  for (uint32_t skipped = 0; skipped < variant; ++skipped) {
    begin = mapping_.FindSeparator(*code, begin);
    if (begin == std::string::npos) {
      LYRRA_LOG_ERROR(
          "word ID \"%u\": Invalid variant ID %u specified (overall %u "
          "variants found)!",
          key, variant, skipped + 1);
      return false;
    }
    ++begin;
  }
  // The slice ends at the next separator or the code's end; with keep_separator variant 0 of A B |
  // C spans bytes 0 to 3, without it 0 to 2, and the last variant has no separator to keep.
  size_t end = mapping_.FindSeparator(*code, begin);
  if (end == std::string::npos) {
    end = code->size();
  } else if (keep_separator) {
    ++end;
  }
  *bytes = std::string_view(*code).substr(begin, end - begin);
  return true;
}

bool MarisaPronunciationCoder::DecodeVariant(
    uint32_t key, uint32_t variant, bool keep_separator,
    std::vector<std::string>* phones) const {
  std::string code;
  std::string_view bytes;
  // code is a local kept alive for the Decode that reads bytes; Decode appends to *phones.
  return FindVariant(key, variant, keep_separator, &code, &bytes) &&
         mapping_.Decode(bytes, phones);
}

bool MarisaPronunciationCoder::DecodeVariantText(uint32_t key,
                                                 uint32_t variant,
                                                 std::string* text) const {
  std::string code;
  std::string_view bytes;
  text->clear();
  return FindVariant(key, variant, false, &code, &bytes) &&
         mapping_.DecodeText(bytes, text);
}

bool MarisaPronunciationCoder::DecodeAll(
    uint32_t key, std::vector<std::vector<std::string>>* variants) const {
  variants->clear();
  std::vector<std::string> all;
  if (!DecodeCode(key, &all)) return false;
  // Starting with one empty variant gives n + 1 variants for n separators and one empty variant
  // for an empty code; phones are moved since all is discarded.
  variants->emplace_back();
  for (std::string& phone : all) {
    if (phone == kSeparator) {
      variants->emplace_back();
    } else {
      variants->back().push_back(std::move(phone));
    }
  }
  return true;
}

bool MarisaPronunciationCoder::Save(FileResource* file) const {
  // Load reads the records in this same order, and SerializedSize sums the same two parts.
  if (!prons_.Save(file)) return false;
  if (!mapping_.Save(file)) {
    LYRRA_LOG_ERROR("Failed to save phone mapping!");
    return false;
  }
  return true;
}

bool MarisaPronunciationCoder::Load(FileResource* file) {
  if (!prons_.Load(file)) return false;
  if (!mapping_.Load(file)) {
    LYRRA_LOG_ERROR("Failed to load phone mapping!");
    return false;
  }
  return true;
}

uint32_t MarisaPronunciationCoder::SerializedSize() const {
  return prons_.SerializedSize() + mapping_.SerializedSize();
}

}  // namespace lyrra
}  // namespace speech
