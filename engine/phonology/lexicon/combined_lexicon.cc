/*
 * Holds a lexicon as one LexiconProto whose entries each carry a word ID, pronunciation variants
 * and spellings (each with its own ID), a syntax value and a comment. Text-format input is parsed,
 * indexed and checked for duplicate IDs. Lookups by word ID go through a map of pointers into the
 * proto, which MakeWordIdIndex rebuilds after edits; LoadText alone fills the spelling map. The
 * Deferred edits mark the word map invalid, so every lookup by word ID fails until MakeWordIdIndex
 * runs. Save and ToText write the text format back, with Save putting one entry on each line.
 */
#include "engine/phonology/lexicon/combined_lexicon.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "base/file_util.h"
#include "engine/common/core/file_resource.h"
#include "engine/common/core/log_text.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "google/protobuf/io/tokenizer.h"
#include "google/protobuf/text_format.h"

namespace speech {
namespace lyrra {
namespace {

// A text-format line setting the proto's header field. Save writes it ahead of the entries, and
// ToText adds it when the header is empty.
const char kHeaderLine[] = "header: \"CombinedLexicon\"\n";

// Keeps the parser's complaints out of standard error; the first one is
// logged at debug level beside our own error line.
class FirstErrorCollector : public google::protobuf::io::ErrorCollector {
 public:
  void AddError(int line, int column, const std::string& message) override {
    if (first_.empty()) {
      first_ = "line " + IntToString(line + 1) + ", column " +
               IntToString(column + 1) + ": " + message;
    }
  }
  void AddWarning(int, int, const std::string&) override {}
  const std::string& first() const { return first_; }

 private:
  std::string first_;
};

// Prints the whole message on one line, with UTF-8 text as is rather than escaped, and each
// element of a repeated primitive field as its own "name: value" rather than a bracketed list.
std::string PrintSingleLine(const google::protobuf::Message& message) {
  google::protobuf::TextFormat::Printer printer;
  printer.SetSingleLineMode(true);
  printer.SetUseUtf8StringEscaping(true);
  printer.SetUseShortRepeatedPrimitives(false);
  std::string text;
  printer.PrintToString(message, &text);
  return text;
}

// Removes element i of the list by moving the last element into its place.
template <typename Element>
void RemoveBySwapWithLast(google::protobuf::RepeatedPtrField<Element>* list,
                          int i) {
  // The list's order changes: the former last element now sits at i, so a loop that removes must
  // test position i again.
  list->SwapElements(i, list->size() - 1);
  list->RemoveLast();
}

// The wire form with the required fields enforced, without the library's
// own log line. The bytes come with a request: only the debug line shows
// them.
bool ParseEntry(const std::string& bytes, LexiconProto::Entry* entry) {
  if (entry->ParsePartialFromString(bytes) && entry->IsInitialized()) {
    return true;
  }
  LYRRA_LOG_ERROR("Failed to parse lexicon entry from string of %d bytes",
                  static_cast<int>(bytes.size()));
  LYRRA_LOG_DEBUG("Failed to parse lexicon entry from string \"%s\"",
                  LogText(bytes).c_str());
  return false;
}

}  // namespace

CombinedLexicon::CombinedLexicon() { set_type(kLexiconTypeCombined); }

CombinedLexicon::~CombinedLexicon() { Clear(); }

// spelling_index_ is left as it is. Lookups by word ID fail from here until MakeWordIdIndex runs.
void CombinedLexicon::Clear() {
  proto_.Clear();
  word_id_index_.clear();
  index_valid_ = false;
}

// Every getter keyed by word ID goes through here. While index_valid_ is false (after Clear or a
// Deferred edit), they all return their empty result after this error line.
const LexiconProto::Entry* CombinedLexicon::FindEntry(
    const std::string& word_id) const {
  if (!index_valid_) {
    LYRRA_LOG_ERROR("Word ID index is not valid. Must call MakeWordIdIndex.");
    return nullptr;
  }
  const auto it = word_id_index_.find(word_id);
  return it == word_id_index_.end() ? nullptr : it->second;
}

// Besides indexing, this passes each pronunciation through SplitString on spaces and JoinStrings,
// so the stored text is rewritten on every rebuild. The map holds pointers into proto_'s entries.
// A later entry with an ID already seen takes that ID's place in the map.
void CombinedLexicon::MakeWordIdIndex() {
  word_id_index_.clear();
  for (LexiconProto::Entry& entry : *proto_.mutable_w()) {
    for (LexiconProto::Pronunciation& variant : *entry.mutable_p()) {
      variant.set_v(JoinStrings(SplitString(variant.v(), ' ')));
    }
    word_id_index_[entry.id()] = &entry;
  }
  index_valid_ = true;
}

// Appends to any lists already held rather than replacing them, and an entry listing one spelling
// twice puts its ID in that list twice.
void CombinedLexicon::MakeSpellingIndex() {
  for (const LexiconProto::Entry& entry : proto_.w()) {
    for (const LexiconProto::Spelling& spelling : entry.s()) {
      spelling_index_[spelling.v()].push_back(entry.id());
    }
  }
}

bool CombinedLexicon::HasIndexedSpelling(const std::string& spelling) const {
  return spelling_index_.count(spelling) > 0;
}

bool CombinedLexicon::ContainsWordId(const std::string& word_id) const {
  return FindEntry(word_id) != nullptr;
}

// Matches when probe occurs anywhere inside a variant ID, not only when the two are equal.
bool CombinedLexicon::ContainsPron(const std::string& word_id,
                                   const std::string& probe) const {
  const LexiconProto::Entry* entry = FindEntry(word_id);
  if (entry == nullptr) return false;
  for (const LexiconProto::Pronunciation& variant : entry->p()) {
    if (ContainsSubstring(variant.id(), probe)) return true;
  }
  return false;
}

std::vector<std::string> CombinedLexicon::GetPronunciations(
    const std::string& word_id) const {
  std::vector<std::string> prons;
  const LexiconProto::Entry* entry = FindEntry(word_id);
  if (entry == nullptr) return prons;
  for (const LexiconProto::Pronunciation& variant : entry->p()) {
    prons.push_back(variant.v());
  }
  return prons;
}

std::map<std::string, std::string> CombinedLexicon::GetPronunciationMap(
    const std::string& word_id) const {
  std::map<std::string, std::string> prons;
  const LexiconProto::Entry* entry = FindEntry(word_id);
  if (entry == nullptr) return prons;
  for (const LexiconProto::Pronunciation& variant : entry->p()) {
    prons[variant.id()] = variant.v();
  }
  return prons;
}

int CombinedLexicon::NumVariants(const std::string& word_id) const {
  const LexiconProto::Entry* entry = FindEntry(word_id);
  return entry == nullptr ? 0 : entry->p_size();
}

// variant is a position in the entry's list, which FilterVariants may reorder. Out of range, the
// result is "" after the error lines.
std::string CombinedLexicon::GetPronunciation(const std::string& word_id,
                                              int variant) const {
  const LexiconProto::Entry* entry = FindEntry(word_id);
  if (entry == nullptr) return "";
  if (variant < 0 || variant >= entry->p_size()) {
    // Word IDs name request words: only the debug line shows them.
    LYRRA_LOG_ERROR("Variant '%d' requested for a word ID of %d bytes: this "
                    "only has %d variants",
                    variant, static_cast<int>(word_id.size()),
                    entry->p_size());
    LYRRA_LOG_DEBUG("Variant '%d' requested for '%s': this only has %d "
                    "variants",
                    variant, LogText(word_id).c_str(), entry->p_size());
    return "";
  }
  return entry->p(variant).v();
}

// Returns the first variant whose ID is exactly equal. An unknown word or variant gives "", the
// same as an empty pronunciation.
std::string CombinedLexicon::GetPronunciationById(
    const std::string& word_id, const std::string& variant_id) const {
  const LexiconProto::Entry* entry = FindEntry(word_id);
  if (entry == nullptr) return "";
  for (const LexiconProto::Pronunciation& variant : entry->p()) {
    if (variant.id() == variant_id) return variant.v();
  }
  return "";
}

std::vector<std::string> CombinedLexicon::GetPhonemes(
    const std::string& word_id, int variant) const {
  return SplitString(GetPronunciation(word_id, variant), ' ');
}

std::vector<std::string> CombinedLexicon::GetPhonemesById(
    const std::string& word_id, const std::string& variant_id) const {
  return SplitString(GetPronunciationById(word_id, variant_id), ' ');
}

// Resizes *ids to the entry's variant count, overwriting what it held. For an unknown word ID,
// *ids is left untouched and false is returned.
bool CombinedLexicon::GetPronunciationIds(const std::string& word_id,
                                          std::vector<std::string>* ids) const {
  const LexiconProto::Entry* entry = FindEntry(word_id);
  if (entry == nullptr) return false;
  ids->resize(entry->p_size());
  for (int i = 0; i < entry->p_size(); ++i) (*ids)[i] = entry->p(i).id();
  return true;
}

std::vector<std::string> CombinedLexicon::GetSpellings(
    const std::string& word_id) const {
  std::vector<std::string> spellings;
  const LexiconProto::Entry* entry = FindEntry(word_id);
  if (entry == nullptr) return spellings;
  for (const LexiconProto::Spelling& spelling : entry->s()) {
    spellings.push_back(spelling.v());
  }
  return spellings;
}

std::map<std::string, std::string> CombinedLexicon::GetSpellingMap(
    const std::string& word_id) const {
  std::map<std::string, std::string> spellings;
  const LexiconProto::Entry* entry = FindEntry(word_id);
  if (entry == nullptr) return spellings;
  for (const LexiconProto::Spelling& spelling : entry->s()) {
    spellings[spelling.id()] = spelling.v();
  }
  return spellings;
}

std::string CombinedLexicon::GetSpellingById(
    const std::string& word_id, const std::string& spelling_id) const {
  const LexiconProto::Entry* entry = FindEntry(word_id);
  if (entry == nullptr) return "";
  for (const LexiconProto::Spelling& spelling : entry->s()) {
    if (spelling.id() == spelling_id) return spelling.v();
  }
  return "";
}

// 0 also stands for an unknown word ID.
int CombinedLexicon::GetSyntax(const std::string& word_id) const {
  const LexiconProto::Entry* entry = FindEntry(word_id);
  return entry == nullptr ? 0 : entry->syn();
}

std::string CombinedLexicon::GetComment(const std::string& word_id) const {
  const LexiconProto::Entry* entry = FindEntry(word_id);
  return entry == nullptr ? "" : entry->c();
}

// Returns a sorted copy of the list MakeSpellingIndex filled, not a view of the current entries.
std::vector<std::string> CombinedLexicon::GetWordIdsForSpelling(
    const std::string& spelling) const {
  const auto it = spelling_index_.find(spelling);
  if (it == spelling_index_.end()) return {};
  std::vector<std::string> ids = it->second;
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Returns the IDs in the proto's current order, which swap removals change.
std::vector<std::string> CombinedLexicon::GetAllWordIds() const {
  std::vector<std::string> ids;
  ids.reserve(proto_.w_size());
  for (const LexiconProto::Entry& entry : proto_.w()) ids.push_back(entry.id());
  return ids;
}

// Reads the entries themselves, not the spelling index, and returns them sorted with duplicates
// removed.
std::vector<std::string> CombinedLexicon::GetAllSpellings() const {
  std::vector<std::string> spellings;
  for (const LexiconProto::Entry& entry : proto_.w()) {
    for (const LexiconProto::Spelling& spelling : entry.s()) {
      spellings.push_back(spelling.v());
    }
  }
  std::sort(spellings.begin(), spellings.end());
  spellings.erase(std::unique(spellings.begin(), spellings.end()),
                  spellings.end());
  return spellings;
}

// A spelling goes in when the spelling index holds more than one ID for it. A spelling listed by
// several entries is looked up once per listing, each time storing the same sorted list.
std::map<std::string, std::vector<std::string>>
CombinedLexicon::FindHomographs() const {
  std::map<std::string, std::vector<std::string>> homographs;
  for (const LexiconProto::Entry& entry : proto_.w()) {
    for (const LexiconProto::Spelling& spelling : entry.s()) {
      std::vector<std::string> ids = GetWordIdsForSpelling(spelling.v());
      if (ids.size() > 1) homographs[spelling.v()] = std::move(ids);
    }
  }
  return homographs;
}

// position counts entries in the proto's current order; anything outside 0..size-1 gives nullptr.
const LexiconProto::Entry* CombinedLexicon::GetEntry(int position) const {
  if (position < 0 || position >= proto_.w_size()) return nullptr;
  return &proto_.w(position);
}

// Rebuilds only the word ID index; the spelling index keeps whatever it held.
void CombinedLexicon::SetProto(const LexiconProto& proto) {
  proto_.CopyFrom(proto);
  MakeWordIdIndex();
}

// i advances only when the entry stays, because after a removal the former last entry sits at i
// and must be tested too. E.g. [A, B, C] with A removed becomes [C, B], and C is tested next.
// Returns the count removed; rebuilding the word ID index is left to the caller.
template <typename Predicate>
int CombinedLexicon::RemoveEntriesIf(Predicate remove) {
  int removed = 0;
  for (int i = 0; i < proto_.w_size();) {
    if (remove(proto_.w(i))) {
      RemoveBySwapWithLast(proto_.mutable_w(), i);
      ++removed;
    } else {
      ++i;
    }
  }
  return removed;
}

// Returns true whether or not any ID was found, and IDs absent from the lexicon are ignored. The
// index is rebuilt only when something was removed.
bool CombinedLexicon::RemoveWordIds(const std::vector<std::string>& word_ids) {
  const std::set<std::string> doomed(word_ids.begin(), word_ids.end());
  const int removed = RemoveEntriesIf([&](const LexiconProto::Entry& entry) {
    return doomed.count(entry.id()) > 0;
  });
  if (removed > 0) MakeWordIdIndex();
  return true;
}

// An entry goes when its comment contains text and its ID is not in keep. A warning follows if
// nothing is left.
void CombinedLexicon::PruneByComment(const std::string& text,
                                     const std::set<std::string>& keep) {
  const int removed = RemoveEntriesIf([&](const LexiconProto::Entry& entry) {
    return keep.count(entry.id()) == 0 && ContainsSubstring(entry.c(), text);
  });
  if (removed > 0) MakeWordIdIndex();
  if (proto_.w_size() == 0) LYRRA_LOG_WARNING("All entries have been pruned!");
}

// First drops each variant whose ID lacks variant_code, which reorders the variants that remain;
// an empty code drops none. Only if some variant went are the entries left with no variant
// compacted out in order, with their IDs added to *removed when given. E.g. A keeping a variant, B
// losing all and C keeping one end as A, C, with B in *removed.
void CombinedLexicon::FilterVariants(const std::string& variant_code,
                                     std::set<std::string>* removed) {
  int removed_prons = 0;
  if (!variant_code.empty()) {
    for (LexiconProto::Entry& entry : *proto_.mutable_w()) {
      for (int i = 0; i < entry.p_size();) {
        if (!ContainsSubstring(entry.p(i).id(), variant_code)) {
          RemoveBySwapWithLast(entry.mutable_p(), i);
          ++removed_prons;
        } else {
          ++i;
        }
      }
    }
  }
  if (removed_prons > 0) {
    // Entries without variants go; the others keep their order.
    google::protobuf::RepeatedPtrField<LexiconProto::Entry>* entries =
        proto_.mutable_w();
    // kept counts the entries moved to the front. Since kept <= i, SwapElements(kept, i) moves
    // each kept entry forward without changing their relative order.
    int kept = 0;
    for (int i = 0; i < entries->size(); ++i) {
      if (entries->Get(i).p_size() > 0) {
        entries->SwapElements(kept++, i);
      } else if (removed != nullptr) {
        removed->insert(entries->Get(i).id());
      }
    }
    // Counts every entry left without variants, including any that had none before filtering.
    const int removed_words = entries->size() - kept;
    while (entries->size() > kept) entries->RemoveLast();
    MakeWordIdIndex();
    LYRRA_LOG_INFO("Filtered out %d foreign pronunciations", removed_prons);
    LYRRA_LOG_INFO("Filtered out %d words (%d remaining)", removed_words, kept);
  }
  if (proto_.w_size() == 0) {
    LYRRA_LOG_WARNING(
        "All entries have been filtered out. Wrong variant code (\"%s\") "
        "specified?",
        variant_code.c_str());
  }
}

// Word IDs must be unique across the lexicon, while pronunciation and spelling IDs must be unique
// only within their own entry. Stops with false at the first duplicate found.
bool CombinedLexicon::Validate() const {
  std::set<std::string> word_ids;
  for (const LexiconProto::Entry& entry : proto_.w()) {
    if (!word_ids.insert(entry.id()).second) {
      LYRRA_LOG_ERROR("Duplicate wordid %s found", entry.id().c_str());
      return false;
    }
    std::set<std::string> variant_ids;
    for (const LexiconProto::Pronunciation& variant : entry.p()) {
      if (!variant_ids.insert(variant.id()).second) {
        LYRRA_LOG_ERROR("Duplicate pronunciation id %s found in word %s",
                        variant.id().c_str(), entry.id().c_str());
        return false;
      }
    }
    std::set<std::string> spelling_ids;
    for (const LexiconProto::Spelling& spelling : entry.s()) {
      if (!spelling_ids.insert(spelling.id()).second) {
        LYRRA_LOG_ERROR("Duplicate spelling id %s found in word %s",
                        spelling.id().c_str(), entry.id().c_str());
        return false;
      }
    }
  }
  return true;
}

// The first parser error goes only to the debug line. Validate runs after both indexes are built,
// so a lexicon with duplicate IDs stays loaded and indexed even though false is returned.
bool CombinedLexicon::LoadText(const std::string& text,
                               const std::string& name) {
  google::protobuf::TextFormat::Parser parser;
  FirstErrorCollector errors;
  parser.RecordErrorsTo(&errors);
  if (!parser.ParseFromString(text, &proto_)) {
    LYRRA_LOG_ERROR("Error in reading lexicon \"%s\"", name.c_str());
    LYRRA_LOG_DEBUG("%s", errors.first().c_str());
    return false;
  }
  MakeSpellingIndex();
  MakeWordIdIndex();
  return Validate();
}

// Reads the whole resource, and a short read fails before any parsing.
bool CombinedLexicon::Load(FileResource* resource, bool) {
  const int64_t size = resource->Size();
  std::string text;
  if (resource->ReadToString(&text, size) != size) {
    LYRRA_LOG_ERROR("Failed to load file resource into buffer");
    return false;
  }
  return LoadText(text, resource->GetName());
}

bool CombinedLexicon::LoadFile(const std::string& path) {
  std::string text;
  if (!ReadFileToString(path, &text)) {
    LYRRA_LOG_ERROR("Failed to read lexicon file \"%s\"", path.c_str());
    return false;
  }
  return LoadText(text, path);
}

// Writes the header line, then one "w { ... }" line per entry in the proto's order. It returns
// false at the first short write, keeping whatever was already written.
bool CombinedLexicon::Save(FileResource* resource) const {
  const std::string header = kHeaderLine;
  if (resource->Write(header.data(), 1, header.size()) !=
      static_cast<int64_t>(header.size())) {
    return false;
  }
  for (const LexiconProto::Entry& entry : proto_.w()) {
    const std::string line = "w { " + EntryToText(entry) + "}\n";
    if (resource->Write(line.data(), 1, line.size()) !=
        static_cast<int64_t>(line.size())) {
      return false;
    }
  }
  return true;
}

std::string CombinedLexicon::GetEntryText(const std::string& word_id) const {
  const LexiconProto::Entry* entry = FindEntry(word_id);
  return entry == nullptr ? "" : EntryToText(*entry);
}

// Removes only the first entry with this ID by moving the last entry into its place. The word ID
// index is left for the caller to rebuild or mark invalid.
bool CombinedLexicon::RemoveFirstEntry(const std::string& word_id) {
  for (int i = 0; i < proto_.w_size(); ++i) {
    if (proto_.w(i).id() == word_id) {
      RemoveBySwapWithLast(proto_.mutable_w(), i);
      return true;
    }
  }
  LYRRA_LOG_ERROR("Failed to find word ID \"%s\"", word_id.c_str());
  return false;
}

bool CombinedLexicon::RemoveEntry(const std::string& word_id) {
  if (!RemoveFirstEntry(word_id)) return false;
  MakeWordIdIndex();
  return true;
}

// Lookups by word ID fail from here until MakeWordIdIndex runs, so a batch of deferred edits pays
// for one rebuild.
bool CombinedLexicon::RemoveEntryDeferred(const std::string& word_id) {
  if (!RemoveFirstEntry(word_id)) return false;
  index_valid_ = false;
  return true;
}

// Replacement depends on ContainsWordId, so it needs a valid index. The new entry goes to the end,
// and the index is rebuilt.
bool CombinedLexicon::AddOrReplaceEntry(const LexiconProto::Entry& entry) {
  if (ContainsWordId(entry.id())) RemoveEntryDeferred(entry.id());
  *proto_.add_w() = entry;
  MakeWordIdIndex();
  return true;
}

// Consults the map directly rather than FindEntry, so it works while the index is marked invalid.
// The map's keys are those of the last rebuild.
bool CombinedLexicon::AddOrReplaceEntryDeferred(
    const LexiconProto::Entry& entry) {
  if (word_id_index_.count(entry.id()) > 0) RemoveEntryDeferred(entry.id());
  *proto_.add_w() = entry;
  index_valid_ = false;
  return true;
}

// Walking the input backwards keeps the last entry given for each ID. Every existing entry with
// one of those IDs is removed in a single pass, and the kept entries are appended in input order.
// E.g. the input [x1, y, x2] appends y, then x2.
void CombinedLexicon::AddOrReplaceEntries(
    const google::protobuf::RepeatedPtrField<LexiconProto::Entry>& entries) {
  // The deferred add would scan the entries once per replaced word ID.
  std::unordered_set<std::string> ids;
  std::vector<const LexiconProto::Entry*> kept;
  for (int i = entries.size() - 1; i >= 0; --i) {
    if (ids.insert(entries.Get(i).id()).second) kept.push_back(&entries.Get(i));
  }
  RemoveEntriesIf([&](const LexiconProto::Entry& entry) {
    return ids.count(entry.id()) > 0;
  });
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) *proto_.add_w() = **it;
  MakeWordIdIndex();
}

// Unparsable bytes leave the lexicon unchanged; otherwise the entry is added or replaced with an
// index rebuild.
bool CombinedLexicon::AddOrReplaceEntryFromString(const std::string& bytes) {
  LexiconProto::Entry entry;
  if (!ParseEntry(bytes, &entry)) return false;
  return AddOrReplaceEntry(entry);
}

bool CombinedLexicon::AddOrReplaceEntryFromStringDeferred(
    const std::string& bytes) {
  LexiconProto::Entry entry;
  if (!ParseEntry(bytes, &entry)) return false;
  return AddOrReplaceEntryDeferred(entry);
}

std::string CombinedLexicon::EntryToText(const LexiconProto::Entry& entry) {
  return PrintSingleLine(entry);
}

// The header line is prepended only when the proto has no header of its own, so the text always
// carries one.
std::string CombinedLexicon::ToText() const {
  std::string text = PrintSingleLine(proto_);
  if (proto_.header().empty()) text = kHeaderLine + text;
  return text;
}

}  // namespace lyrra
}  // namespace speech
