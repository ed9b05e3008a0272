/*
 * Keeps the owned words in an id-ordered map and, beside it, a spelling map whose lists hold
 * non-owning pointers into those same words. Every change (AddEntries, InsertWord, RemoveWord,
 * FilterPronunciations, Clear) updates both maps, so that a pointer in a spelling list names a
 * word the id map still owns. Load reads the whole resource, parses it with the protobuf
 * text-format parser and passes the entries to AddEntries, which builds each word against the
 * shared legal-vowel list. Lookups hand out copies, while the Find methods return pointers into
 * the maps that a later removal or replacement can leave dangling.
 */
#include "gen2/phonology/lexicon/flexible_lexicon.h"

#include <algorithm>
#include <utility>

#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/text_format.h>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {
namespace {

// Keeps the text parser's own complaints out of the log: Load reports the
// failure once, naming the resource.
class QuietErrors : public google::protobuf::io::ErrorCollector {
 public:
  void AddError(int, int, const std::string&) override {}
  void AddWarning(int, int, const std::string&) override {}
};

}  // namespace

// The list starts empty, so a proto that has no legal_vowels fails AddEntries until SetLegalVowels
// or an earlier proto supplies a list.
FlexibleLexicon::FlexibleLexicon() : legal_vowels_(MakeLegalVowels({})) {
  type_ = kFlexible;
}

bool FlexibleLexicon::LookupWordId(const std::string& id, LexicalWord* word) {
  const auto found = id_index_.find(id);
  if (found == id_index_.end()) return false;
  *word = *found->second;
  return true;
}

bool FlexibleLexicon::LookupSpelling(const std::string& spelling,
                                     std::vector<LexicalWord>* words) {
  // Cleared before the search, so a miss leaves the vector empty rather than holding stale words.
  words->clear();
  const auto found = spelling_index_.find(spelling);
  if (found == spelling_index_.end()) return false;
  words->reserve(found->second.size());
  // One copy is made per list entry, so a word that carries the same text under two spelling ids
  // comes back twice.
  for (const LexicalWord* word : found->second) words->push_back(*word);
  return true;
}

bool FlexibleLexicon::HasWordId(const std::string& id) {
  return id_index_.count(id) != 0;
}

bool FlexibleLexicon::HasSpelling(const std::string& spelling) {
  return spelling_index_.count(spelling) != 0;
}

void FlexibleLexicon::SetLegalVowels(
    const std::vector<std::string>& legal_vowels) {
  // Assigns a new list; words already built keep the list they were made with.
  legal_vowels_ = MakeLegalVowels(legal_vowels);
}

bool FlexibleLexicon::Load(FileResource* resource) {
  const int64_t size = resource->Size();
  std::string text;
  // A short read, meaning fewer bytes than Size reports, fails before any parsing.
  if (resource->ReadToString(&text, size) != size) {
    LYRRA_LOG_ERROR("Failed to load file resource into buffer");
    return false;
  }
  LexiconProto proto;
  google::protobuf::TextFormat::Parser parser;
  QuietErrors errors;
  // Parser errors go to QuietErrors, so a syntax error produces only the single message below.
  parser.RecordErrorsTo(&errors);
  if (!parser.ParseFromString(text, &proto)) {
    LYRRA_LOG_ERROR("Error in reading lexicon \"%s\"",
                    resource->GetName().c_str());
    return false;
  }
  // The name is passed with a leading space and quotes so that the messages read: lexicon "name".
  // The public overload passes an empty string, so its messages end at "lexicon".
  return AddEntries(proto, " \"" + resource->GetName() + "\"");
}

bool FlexibleLexicon::LoadFile(const std::string& path) {
  LYRRA_LOG_ERROR("Failed to load lexicon from %s", path.c_str());
  return false;
}

bool FlexibleLexicon::AddEntries(const LexiconProto& proto) {
  return AddEntries(proto, "");
}

// `source` names the lexicon in the one error of a failure.
bool FlexibleLexicon::AddEntries(const LexiconProto& proto,
                                 const std::string& source) {
  if (proto.has_legal_vowels()) {
    // The proto's list replaces the lexicon's for this call and for later ones; split on single
    // spaces, "ae1 ax0 iy1" gives three vowels.
    legal_vowels_ = MakeLegalVowels(SplitString(proto.legal_vowels(), ' '));
  } else if (legal_vowels_->empty()) {
    LYRRA_LOG_ERROR(
        "Flexible Lexicon must have 'legal_vowels' defined in lexicon "
        "proto%s",
        source.c_str());
    return false;
  }
  // New words are collected here so that their spellings can be indexed in id order after the
  // loop, not in file order.
  std::vector<const LexicalWord*> added;
  for (const LexiconProto_Entry& entry : proto.w()) {
    // Repeats within the same proto are caught here too, and the first entry with an id wins.
    if (id_index_.count(entry.id()) != 0) {
      LYRRA_LOG_WARNING("Word \"%s\" already in the lexicon!",
                        entry.id().c_str());
      continue;
    }
    auto word = std::make_unique<LexicalWord>(legal_vowels_);
    std::string error;
    if (!word->FromEntry(entry, &error)) {
      // One line carries the parse error and the lexicon's name.
      LYRRA_LOG_ERROR("Error in reading word \"%s\" from lexicon%s: %s",
                      entry.id().c_str(), source.c_str(), error.c_str());
      return false;
    }
    // The pointer taken before the move stays valid, because moving the unique_ptr does not move
    // the word it owns.
    added.push_back(word.get());
    id_index_.emplace(entry.id(), std::move(word));
  }
  // For example, entries lead_v and then lead_n, both spelled "lead", are listed under "lead" as
  // lead_n, lead_v. The sort covers only this call's words, which follow any words already listed.
  std::sort(added.begin(), added.end(),
            [](const LexicalWord* a, const LexicalWord* b) {
              return a->id() < b->id();
            });
  for (const LexicalWord* word : added) IndexSpellings(word);
  return true;
}

std::unique_ptr<LexicalWord> FlexibleLexicon::LexicalWordFromEntry(
    const LexiconProto_Entry& entry) const {
  auto word = std::make_unique<LexicalWord>(legal_vowels_);
  // The parse error text is dropped here; null is all the caller sees.
  if (!word->FromEntry(entry)) return nullptr;
  return word;
}

void FlexibleLexicon::InsertWord(const LexicalWord& word) {
  auto copy = std::make_unique<LexicalWord>(word);
  const LexicalWord* stored = copy.get();
  // operator[] makes an empty slot for a new id.
  std::unique_ptr<LexicalWord>& slot = id_index_[word.id()];
  // A spelling the replaced word alone had goes too, as in RemoveWord.
  if (slot != nullptr) UnindexSpellings(slot.get());
  // The old word is freed only here, after UnindexSpellings has read its spellings and compared
  // its address.
  slot = std::move(copy);
  // Appended at the end of each list, so a re-inserted word moves to last: re-inserting lead_v
  // turns lead_v, lead_n into lead_n, lead_v.
  IndexSpellings(stored);
}

bool FlexibleLexicon::AddLexicon(const FlexibleLexicon& other) {
  for (const auto& entry : other.id_index_) {
    // The check runs per word, so words that come before the clash in id order have already been
    // inserted when the call fails.
    if (id_index_.count(entry.first) != 0) {
      LYRRA_LOG_ERROR("Word %s already exists in lexicon.",
                      entry.first.c_str());
      return false;
    }
    InsertWord(*entry.second);
  }
  return true;
}

void FlexibleLexicon::RemoveWord(const std::string& id) {
  const auto found = id_index_.find(id);
  if (found == id_index_.end()) return;
  // The word is unindexed before the erase, because the erase frees the word whose spellings and
  // address the unindexing needs.
  UnindexSpellings(found->second.get());
  id_index_.erase(found);
}

void FlexibleLexicon::FilterPronunciations(const std::string& text) {
  for (auto it = id_index_.begin(); it != id_index_.end();) {
    LexicalWord* word = it->second.get();
    // The iterator moves on before RemoveWord can erase this word's node. RemoveWord erases only
    // that node, so `it` stays valid.
    ++it;
    word->KeepPronunciationsContaining(text);
    // A word with no pronunciation id containing the text, such as one with only en-GB ids
    // filtered by "en-US", is removed from both maps.
    if (word->num_pronunciations() == 0) RemoveWord(word->id());
  }
}

const LexicalWord* FlexibleLexicon::FindWord(const std::string& id) const {
  const auto found = id_index_.find(id);
  return found == id_index_.end() ? nullptr : found->second.get();
}

const std::vector<const LexicalWord*>* FlexibleLexicon::FindSpelling(
    const std::string& spelling) const {
  const auto found = spelling_index_.find(spelling);
  return found == spelling_index_.end() ? nullptr : &found->second;
}

void FlexibleLexicon::Spellings(std::vector<std::string>* spellings) const {
  // Appends after whatever the vector already holds.
  spellings->reserve(spellings->size() + spelling_index_.size());
  for (const auto& entry : spelling_index_) spellings->push_back(entry.first);
}

std::vector<std::string> FlexibleLexicon::HomographSpellings() const {
  std::vector<std::string> spellings;
  for (const auto& entry : spelling_index_) {
    // Counts list entries, not distinct words, so one word that has the same text under two
    // spelling ids counts as a homograph.
    if (entry.second.size() > 1) spellings.push_back(entry.first);
  }
  return spellings;
}

void FlexibleLexicon::Clear() {
  // Resetting the vowels means a later Load needs legal_vowels in its proto or a call to
  // SetLegalVowels.
  legal_vowels_ = MakeLegalVowels({});
  spelling_index_.clear();
  id_index_.clear();
}

void FlexibleLexicon::IndexSpellings(const LexicalWord* word) {
  for (const auto& spelling : word->spellings()) {
    // One push per spelling id; the map key is the spelling text in .second.
    spelling_index_[spelling.second].push_back(word);
  }
}

// Takes the word out of each of its spellings' lists once per spelling id,
// from the back, and erases a spelling left without words.
void FlexibleLexicon::UnindexSpellings(const LexicalWord* word) {
  for (const auto& spelling : word->spellings()) {
    const auto found = spelling_index_.find(spelling.second);
    if (found == spelling_index_.end()) continue;
    std::vector<const LexicalWord*>& list = found->second;
    const auto last = std::find(list.rbegin(), list.rend(), word);
    // std::next(last).base() turns the reverse iterator into the forward iterator at the same
    // element.
    if (last != list.rend()) list.erase(std::next(last).base());
    // Dropping the emptied entry keeps HasSpelling, Spellings and FindSpelling from reporting a
    // spelling that no word carries.
    if (list.empty()) spelling_index_.erase(found);
  }
}

}  // namespace lyrra
}  // namespace speech
