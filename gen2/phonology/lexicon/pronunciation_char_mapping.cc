/*
 * Maps each phonology symbol to one byte, its key id in a Marisa trie, and back again. Build or
 * Load fills the trie, and then FillSymbols copies every key by id into symbols_. As a result,
 * Decode indexes a vector while Encode looks pieces up in the trie. Encode and Decode both append
 * to their output. The printable flag shifts every byte by the same offset on both sides, so bytes
 * must be decoded with the flag they were encoded with.
 */
#include "gen2/phonology/lexicon/pronunciation_char_mapping.h"

#include <iterator>
#include <set>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {
namespace gen2 {
namespace {

// Caps both the symbol count and the largest id written as a byte.
constexpr size_t kMaxSymbols = 254;
constexpr uint32_t kMaxSymbolKeyId = 254;
// 97 is 'a', so printable bytes start at a letter.
constexpr int kPrintableOffset = 97;

}  // namespace

bool PronunciationCharMapping::Build(const Phonology& phonology, int option) {
  // A std::set drops duplicates and sorts, so a consonant named "sil", or a vowel listed under
  // several stress levels, adds one key.
  std::set<std::string> symbols = {".", "|", "sil"};
  for (const PhonemeDefinition& phoneme :
       phonology.definitions().phoneme_def()) {
    // Vowels enter only in their stressed forms from stressed_vowels(), so a bare "ae" has no
    // byte.
    if (!phoneme.vowel()) symbols.insert(phoneme.name());
  }
  symbols.insert(phonology.stressed_vowels().begin(),
                 phonology.stressed_vowels().end());
  // Clearing both makes a rebuild start from nothing. If the trie build fails, symbols_ stays
  // empty.
  trie_.Clear();
  symbols_.clear();
  for (const std::string& symbol : symbols) trie_.AddKey(symbol);
  if (!trie_.Build(option)) {
    LYRRA_LOG_ERROR("Failed to construct trie!");
    return false;
  }
  return FillSymbols();
}

bool PronunciationCharMapping::Load(FileResource* file) {
  symbols_.clear();
  return trie_.Load(file) && FillSymbols();
}

bool PronunciationCharMapping::FillSymbols() {
  // Checked before filling, so a loaded trie with 255 or more keys leaves symbols_ empty.
  if (trie_.NumKeys() > kMaxSymbols) {
    LYRRA_LOG_ERROR("Phoneset is too big!");
    return false;
  }
  symbols_.assign(trie_.NumKeys(), std::string());
  for (uint32_t id = 0; id < symbols_.size(); ++id) {
    if (!trie_.ReverseLookup(id, &symbols_[id])) {
      LYRRA_LOG_ERROR("Failed to restore key ID \"%d\" in the trie",
                      static_cast<int>(id));
      // Emptying on failure keeps NumSymbols at 0 rather than leaving a half-filled table.
      symbols_.clear();
      return false;
    }
  }
  return true;
}

bool PronunciationCharMapping::Encode(const std::string& text,
                                      std::string* out) const {
  // Each blank-separated piece is stripped of whitespace before lookup, so "k ae1 t" yields three
  // bytes.
  for (std::string piece : SplitString(text, ' ')) {
    StripWhitespace(&piece);
    uint32_t id;
    if (!trie_.Lookup(piece, &id)) {
      LYRRA_LOG_ERROR("Failed to lookup phone \"%s\"", piece.c_str());
      return false;
    }
    if (id > kMaxSymbolKeyId) {
      LYRRA_LOG_ERROR("Key ID for \"%s\" would not fit in a char!",
                      piece.c_str());
      return false;
    }
    // For example, id 3 becomes byte 3, or byte 100 ('d') when printable.
    out->push_back(static_cast<char>(printable_ ? id + kPrintableOffset : id));
  }
  return true;
}

bool PronunciationCharMapping::EncodeWord(const LexicalWord& word,
                                          std::string* out) const {
  // Unlike Encode, this replaces *out, so any earlier bytes are lost.
  out->clear();
  const LexicalWord::Pronunciations& prons = word.pronunciations();
  for (auto pron = prons.begin(); pron != prons.end(); ++pron) {
    std::string text = pron->second.ToString();
    // " |" follows every pronunciation but the last, so two pronunciations encode as their bytes
    // with one "|" byte between them.
    if (std::next(pron) != prons.end()) text += " |";
    if (!Encode(text, out)) return false;
  }
  return true;
}

bool PronunciationCharMapping::Decode(std::string_view bytes,
                                      std::vector<std::string>* out) const {
  for (const char byte : bytes) {
    // Goes through unsigned char, so a byte such as 0xF0 gives id 240, not a negative number.
    int id = static_cast<unsigned char>(byte);
    if (printable_) id -= kPrintableOffset;
    // Bytes come from the file: one may name no symbol.
    if (id < 0 || id >= static_cast<int>(symbols_.size())) {
      LYRRA_LOG_ERROR("Failed to restore key ID \"%d\" in the trie", id);
      return false;
    }
    out->push_back(symbols_[id]);
  }
  return true;
}

}  // namespace gen2
}  // namespace lyrra
}  // namespace speech
