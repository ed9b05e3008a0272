/*
 * Maps phones to one-byte codes through the key IDs of a trie, and back. Build or Load fills the
 * trie; FillNames then copies each key ID's phone into names_ and records the ID of "|", so
 * decoding indexes a vector instead of the trie. Encode looks each blank-separated phone up in the
 * trie, while Decode, DecodeText and FindSeparator turn bytes back into key IDs through KeyId,
 * which removes the printable offset when it is set. Check validates a whole code string before
 * Decode or DecodeText reads names_, so a bad byte leaves their output untouched.
 */
#include "engine/phonology/lexicon/pronunciation_char_mapping.h"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/common/core/feature_reads.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/common/core/tree_map.h"
#include "engine/common/core/val.h"

namespace speech {
namespace lyrra {
namespace {

// Key IDs above this would not fit in a byte beside the printable offset.
constexpr uint32_t kMaxKeyId = 254;
// With printable codes, key ID 3 is written as byte 100 ('d').
constexpr int kPrintableOffset = 97;
constexpr size_t kNumCodes = 256;
const char kSeparator[] = "|";

}  // namespace

// The std::set merges duplicates, so a phone list that already holds "." adds nothing for it.
bool PronunciationCharMapping::Build(const TreeMap& params, int flags) {
  if (!params.HasPath("phone_defs.all_with_stress")) {
    LYRRA_LOG_ERROR("Failed to construct phone mapping!");
    return false;
  }
  std::set<std::string> phones = {".", kSeparator};
  for (std::string& phone :
       ListTexts(params.GetPath("phone_defs.all_with_stress"))) {
    phones.insert(std::move(phone));
  }
  // Cleared first so a rebuild starts from an empty trie and table.
  phones_.Clear();
  names_.clear();
  for (const std::string& phone : phones) phones_.AddKey(phone);
  if (!phones_.Build(flags)) {
    LYRRA_LOG_ERROR("Failed to construct trie!");
    return false;
  }
  // NumKeys is checked after the build, so the limit counts "." and "|" too.
  if (phones_.NumKeys() > kMaxKeyId) {
    LYRRA_LOG_ERROR("Phoneset is too big!");
    return false;
  }
  return FillNames();
}

bool PronunciationCharMapping::Load(FileResource* file) {
  names_.clear();
  return phones_.Load(file) && FillNames();
}

// On any failure names_ is emptied, so Check then rejects every byte and FindSeparator finds
// nothing.
bool PronunciationCharMapping::FillNames() {
  // A code is one byte: key IDs above 255 are never decoded.
  names_.assign(std::min(phones_.NumKeys(), kNumCodes), std::string());
  separator_ = -1;
  for (uint32_t id = 0; id < names_.size(); ++id) {
    if (!phones_.ReverseLookup(id, &names_[id])) {
      LYRRA_LOG_ERROR("Phone set holds the empty phone");
      names_.clear();
      separator_ = -1;
      return false;
    }
    if (names_[id] == kSeparator) separator_ = static_cast<int>(id);
  }
  return true;
}

// The unsigned char cast maps bytes above 127 to 128..255 instead of negative values; with
// printable codes a byte below 'a' gives a negative ID.
int PronunciationCharMapping::KeyId(char code) const {
  const int id = static_cast<unsigned char>(code);
  return printable_ ? id - kPrintableOffset : id;
}

bool PronunciationCharMapping::Encode(const std::string& text,
                                      std::string* codes) const {
  const std::vector<std::string> pieces = SplitString(text, ' ');
  codes->reserve(codes->size() + pieces.size());
  for (std::string piece : pieces) {
    StripWhitespace(&piece);
    uint32_t id;
    if (!phones_.Lookup(piece, &id)) {
      LYRRA_LOG_ERROR("Failed to lookup phone \"%s\"", piece.c_str());
      return false;
    }
    if (id > kMaxKeyId) {
      LYRRA_LOG_ERROR("Key ID for \"%s\" would not fit in a char!",
                      piece.c_str());
      return false;
    }
    // E.g. key ID 5 becomes byte 5, or 102 ('f') when printable.
    codes->push_back(static_cast<char>(printable_ ? id + kPrintableOffset : id));
  }
  return true;
}

bool PronunciationCharMapping::Decode(std::string_view codes,
                                      std::vector<std::string>* phones) const {
  if (!Check(codes)) return false;
  phones->reserve(phones->size() + codes.size());
  for (const char code : codes) phones->push_back(names_[KeyId(code)]);
  return true;
}

bool PronunciationCharMapping::DecodeText(std::string_view codes,
                                          std::string* text) const {
  text->clear();
  if (!Check(codes)) return false;
  for (const char code : codes) {
    // A blank goes only between phones, so one code gives just its phone.
    if (!text->empty()) *text += ' ';
    *text += names_[KeyId(code)];
  }
  return true;
}

bool PronunciationCharMapping::Check(std::string_view codes) const {
  for (const char code : codes) {
    const int id = KeyId(code);
    // Codes come from the file: a byte may name no phone.
    if (id < 0 || id >= static_cast<int>(names_.size())) {
      LYRRA_LOG_ERROR("Failed to restore key ID \"%d\" in the trie", id);
      return false;
    }
  }
  return true;
}

size_t PronunciationCharMapping::FindSeparator(std::string_view codes,
                                               size_t from) const {
  // No "|" ID is known after a load whose phone set lacks it or after FillNames failed; searching
  // is then pointless.
  if (separator_ < 0) return std::string_view::npos;
  for (size_t i = from; i < codes.size(); ++i) {
    if (KeyId(codes[i]) == separator_) return i;
  }
  return std::string_view::npos;
}

}  // namespace lyrra
}  // namespace speech
