/*
 * Fills a word from one LexiconProto entry and prints it back in the schema's text form.
 * Pronunciation texts are parsed with the word's shared legal vowels into a local
 * LexicalPronunciation and stored only on success. Both maps sort by id, so "default" lookups and
 * printing follow byte order, not the entry's order. mutable_pronunciation falls back on an owned
 * empty pronunciation that also carries the legal vowels.
 */
#include "gen2/phonology/word/lexical_word.h"

#include <utility>

#include "engine/common/core/logger.h"
#include "gen2/arch/whole_message.h"

namespace speech {
namespace lyrra {

// empty_pronunciation_ is declared before legal_vowels_, so it copies the pointer before the move
// empties it.
LexicalWord::LexicalWord(LegalVowelsRef legal_vowels)
    : empty_pronunciation_(legal_vowels),
      legal_vowels_(std::move(legal_vowels)) {}

std::vector<std::string> LexicalWord::PronunciationIds() const {
  std::vector<std::string> ids;
  ids.reserve(pronunciations_.size());
  for (const auto& entry : pronunciations_) ids.push_back(entry.first);
  return ids;
}

const LexicalPronunciation* LexicalWord::pronunciation(
    const std::string& variant) const {
  // On an empty map begin() equals end(), so "default" gives null; an id spelled "default" is
  // returned only when it also sorts first.
  const auto found = variant == "default" ? pronunciations_.begin()
                                          : pronunciations_.find(variant);
  return found == pronunciations_.end() ? nullptr : &found->second;
}

LexicalPronunciation* LexicalWord::mutable_pronunciation(
    const std::string& variant) {
  const auto found = variant == "default" ? pronunciations_.begin()
                                          : pronunciations_.find(variant);
  // Edits made through the fallback land in empty_pronunciation_, not in the map, and later misses
  // return that same object.
  return found == pronunciations_.end() ? &empty_pronunciation_
                                        : &found->second;
}

void LexicalWord::RemovePronunciationsContaining(const std::string& text) {
  for (auto it = pronunciations_.begin(); it != pronunciations_.end();) {
    // erase() hands back the next iterator, so the loop always holds a valid one; an empty `text`
    // matches every id.
    it = it->first.find(text) != std::string::npos ? pronunciations_.erase(it)
                                                   : std::next(it);
  }
}

void LexicalWord::KeepPronunciationsContaining(const std::string& text) {
  for (auto it = pronunciations_.begin(); it != pronunciations_.end();) {
    it = it->first.find(text) == std::string::npos ? pronunciations_.erase(it)
                                                   : std::next(it);
  }
}

std::vector<std::string> LexicalWord::SpellingList() const {
  std::vector<std::string> ids;
  ids.reserve(spellings_.size());
  for (const auto& entry : spellings_) ids.push_back(entry.first);
  return ids;
}

const std::string& LexicalWord::spelling(const std::string& id) const {
  // Never destroyed, so the returned reference stays valid for the life of the process.
  static const std::string* const kEmpty = new std::string;
  const auto found = spellings_.find(id);
  return found == spellings_.end() ? *kEmpty : found->second;
}

void LexicalWord::Clear() {
  pronunciations_.clear();
  spellings_.clear();
  id_.clear();
}

bool LexicalWord::FromEntry(const LexiconProto_Entry& entry) {
  std::string error;
  if (FromEntry(entry, &error)) return true;
  LYRRA_LOG_ERROR("%s", error.c_str());
  return false;
}

bool LexicalWord::FromEntry(const LexiconProto_Entry& entry,
                            std::string* error) {
  // Nothing is cleared here: spellings and pronunciations under the entry's ids are overwritten,
  // and any others remain.
  id_ = entry.id();
  for (const LexiconProto_Spelling& spelling : entry.s()) {
    SetSpelling(spelling.id(), spelling.v());
  }
  for (const LexiconProto_Pronunciation& source : entry.p()) {
    LexicalPronunciation parsed(legal_vowels_);
    if (!parsed.FromString(source.v(), error)) return false;
    SetPronunciation(source.id(), parsed);
  }
  if (entry.has_c()) c_ = entry.c();
  if (entry.has_syn()) syn_ = entry.syn();
  return true;
}

// Clear() leaves `c` and `syn`, so they keep their old values when the entry omits them.
bool LexicalWord::FromSerializedEntry(const std::string& bytes) {
  Clear();
  LexiconProto_Entry entry;
  if (!ParseWholeMessage(bytes, &entry)) {
    LYRRA_LOG_ERROR("Error in reading entry: %s\n", bytes.c_str());
    return false;
  }
  return FromEntry(entry);
}

std::string LexicalWord::ToString() const {
  std::string text = "w {id: \"" + id_ + "\" ";
  for (const auto& entry : pronunciations_) {
    text += "p {id: \"" + entry.first + "\" v: \"" +
            entry.second.ToString() + "\"} ";
  }
  bool first = true;
  for (const auto& entry : spellings_) {
    if (!first) text += ' ';
    first = false;
    text += "s {id: \"" + entry.first + "\" v: \"" + entry.second + "\"}";
  }
  if (syn_ != 0) text += " syn: " + LexiconProto_Entry_Syntax_Name(syn_);
  text += " c: \"" + c_ + "\"}";
  return text;
}

}  // namespace lyrra
}  // namespace speech
