/*
 * Compiles the questions of a regular tree registry into 16-bit question ids, each mapped to the
 * ids of deduplicated pattern strings, and answers a question for a label by matching those
 * patterns. CompactQuestionRegistry assigns the ids and keeps the id lists. Build copies the
 * strings into the table but only points at those lists, so the registry must stay alive. Save
 * writes the question block, while LoadMapped points every array into a memory resource and checks
 * sizes as it goes.
 */
#include "engine/hmm/decision_trees/compact_decision_tree_questions.h"

#include "engine/common/core/logger.h"
#include "engine/hmm/decision_trees/regular_decision_tree_registry.h"
#include "engine/hmm/labels/patt_match_question.h"

namespace speech {
namespace lyrra {
namespace hmm {

bool CompactQuestionRegistry::AssembleStrings(
    const RegularDecisionTreeRegistry& regular) {
  LYRRA_LOG_INFO("[hmm decision tree] Questions: Assembling strings ...");
  question_ids_.clear();
  id_lists_.clear();
  // First pass: ids count up from 0 in first-seen order over every set's question list, and a
  // repeated name keeps its first id.
  for (const auto& entry : regular) {
    const QuestionList& questions = entry.second->questions();
    for (int i = 0; i < questions.size(); ++i) {
      const std::string name = questions.GetQuestion(i)->Name();
      if (question_ids_.count(name) != 0) continue;
      if (question_ids_.size() >=
          static_cast<size_t>(CompactDecisionTreeQuestions::kMaxQuestions)) {
        LYRRA_LOG_ERROR("Too many strings: Make string ID type larger");
        return false;
      }
      const uint16_t id = static_cast<uint16_t>(question_ids_.size());
      question_ids_.emplace(name, id);
    }
  }
  id_lists_.resize(question_ids_.size());

  // Every pattern in first-seen order: the strings' ids.
  std::vector<std::string> patterns;
  // Second pass: a string id is the string's position in `patterns`, assigned the first time its
  // text is met anywhere. A pattern shared by several questions is therefore stored once.
  std::unordered_map<std::string, uint16_t> seen;
  std::vector<std::vector<const std::string*>> lists(question_ids_.size());
  std::vector<bool> listed(question_ids_.size(), false);
  for (const auto& entry : regular) {
    const QuestionList& questions = entry.second->questions();
    for (int i = 0; i < questions.size(); ++i) {
      const QuestionBase& question = *questions.GetQuestion(i);
      const uint16_t id = question_ids_.at(question.Name());
      const std::vector<std::string>& own = QuestionPatterns(question);
      // The cap is checked only on a name's first occurrence, the one whose list is kept; 255 fits
      // the uint8 count that Build stores.
      if (!listed[id] && own.size() >
              static_cast<size_t>(CompactDecisionTreeQuestions::kMaxPatterns)) {
        LYRRA_LOG_ERROR("Question \"%s\" has more than %d patterns",
                        question.Name().c_str(),
                        CompactDecisionTreeQuestions::kMaxPatterns);
        return false;
      }
      for (const std::string& pattern : own) {
        if (seen.count(pattern) != 0) continue;
        // The string count is stored in 16 bits.
        if (patterns.size() + 1 >=
            static_cast<size_t>(CompactDecisionTreeQuestions::kMaxStrings)) {
          LYRRA_LOG_ERROR("Too many pattern strings (more than %d)",
                          CompactDecisionTreeQuestions::kMaxStrings - 1);
          return false;
        }
        seen.emplace(pattern, static_cast<uint16_t>(patterns.size()));
        patterns.push_back(pattern);
      }
      // Only a name's first occurrence fills its list. Later occurrences may still add new texts
      // to `patterns`, but never to a list.
      if (!listed[id]) {
        listed[id] = true;
        for (const std::string& pattern : own) {
          id_lists_[id].push_back(seen.at(pattern));
        }
      }
    }
  }
  // The ids in id_lists_ are indices into `patterns`, and Build reads the strings back as
  // GetEntry(i).
  strings_.Initialize(patterns);
  LYRRA_LOG_INFO("[hmm decision tree] Questions: Done.");
  return true;
}

bool CompactQuestionRegistry::FindQuestionId(const std::string& name,
                                             uint16_t* id) const {
  const auto it = question_ids_.find(name);
  // *id is left untouched when the name has no id.
  if (it == question_ids_.end()) return false;
  *id = it->second;
  return true;
}

bool CompactQuestionRegistry::QuestionIdString(const std::string& name,
                                               std::string* text) const {
  uint16_t id;
  if (!FindQuestionId(name, &id)) return false;
  *text = std::to_string(id);
  return true;
}

std::unique_ptr<CompactQuestionRegistry> CompactDecisionTreeQuestions::Compile(
    CompactDecisionTreeQuestions* questions,
    const RegularDecisionTreeRegistry& regular) {
  auto registry = std::make_unique<CompactQuestionRegistry>();
  // Build runs only after AssembleStrings succeeds. Its list pointers point into the returned
  // registry's id_lists_.
  if (!registry->AssembleStrings(regular) || !questions->Build(*registry)) {
    return nullptr;
  }
  return registry;
}

bool CompactDecisionTreeQuestions::Build(
    const CompactQuestionRegistry& registry) {
  LYRRA_LOG_INFO("[hmm decision tree] Questions: Compiling buffer storage ...");
  const BidirectionalMap<unsigned short>& strings = registry.strings();
  // Sized up front, so none of these vectors reallocates while pointers into them are taken.
  own_lengths_.assign(strings.Size(), 0);
  own_strings_.assign(strings.Size(), std::string());
  strings_.assign(strings.Size(), nullptr);
  for (unsigned short i = 0; i < strings.Size(); ++i) {
    const std::string& text = strings.GetEntry(i);
    // Lengths are stored in a uint8.
    if (text.size() > static_cast<size_t>(kMaxStringLength)) {
      LYRRA_LOG_ERROR("String is too long (> %d bytes)", kMaxStringLength);
      return false;
    }
    own_lengths_[i] = static_cast<uint8_t>(text.size());
    own_strings_[i] = text;
  }
  // Pointers are taken only after every string holds its final text, since assigning to a
  // std::string can replace its buffer.
  for (size_t i = 0; i < own_strings_.size(); ++i) {
    strings_[i] = own_strings_[i].c_str();
  }
  string_count_ = strings.Size();
  lengths_ = own_lengths_.data();

  const std::vector<std::vector<uint16_t>>& lists = registry.id_lists();
  own_counts_.assign(lists.size(), 0);
  lists_.assign(lists.size(), nullptr);
  for (size_t q = 0; q < lists.size(); ++q) {
    own_counts_[q] = static_cast<uint8_t>(lists[q].size());
    // The count fits a uint8 because of the kMaxPatterns check. The list itself is not copied but
    // aliased as bytes.
    lists_[q] = reinterpret_cast<const uint8_t*>(lists[q].data());
  }
  question_count_ = static_cast<uint16_t>(lists.size());
  counts_ = own_counts_.data();
  LYRRA_LOG_INFO("[hmm decision tree] Questions: Buffer ready.");
  return true;
}

bool CompactDecisionTreeQuestions::Answer(uint16_t id,
                                          const char* label) const {
  // Stored strings carry no terminator, because a loaded block keeps them back to back. Each one
  // is therefore copied into a terminated buffer; a uint8 length of at most 255 plus the NUL fits
  // in 1024.
  char pattern[1024];
  const uint8_t count = counts_[id];
  // A question with no patterns answers false; otherwise the first matching pattern wins.
  for (int i = 0; i < count; ++i) {
    const uint16_t s = string_id(id, i);
    std::memcpy(pattern, strings_[s], lengths_[s]);
    pattern[lengths_[s]] = '\0';
    if (MatchPattern(label, pattern)) return true;
  }
  return false;
}

bool CompactDecisionTreeQuestions::Save(FileResource* resource) const {
  if (resource->Write(&string_count_, 2, 1) != 1) return false;
  // Empty arrays are not written: Write refuses their null pointers.
  if (string_count_ > 0 &&
      resource->Write(lengths_, 1, string_count_) != string_count_) {
    return false;
  }
  // Strings go out without terminators, and LoadMapped splits them again using the lengths written
  // just before.
  for (uint16_t i = 0; i < string_count_; ++i) {
    if (lengths_[i] > 0 &&
        resource->Write(strings_[i], 1, lengths_[i]) != lengths_[i]) {
      return false;
    }
  }
  if (resource->Write(&question_count_, 2, 1) != 1) return false;
  if (question_count_ > 0 &&
      resource->Write(counts_, 1, question_count_) != question_count_) {
    return false;
  }
  for (uint16_t q = 0; q < question_count_; ++q) {
    if (counts_[q] > 0 &&
        resource->Write(lists_[q], 2, counts_[q]) != counts_[q]) {
      return false;
    }
  }
  return true;
}

uint32_t CompactDecisionTreeQuestions::SerializedSize() const {
  // The 4 covers the two uint16 counts. Each string then adds 1 length byte plus its text, and
  // each question adds 1 count byte plus 2 bytes per id. Example: strings "ab" and "c" with one
  // two-pattern question give 4 + 3 + 2 + 5 = 14.
  uint32_t size = 4;
  for (uint16_t i = 0; i < string_count_; ++i) size += 1 + lengths_[i];
  for (uint16_t q = 0; q < question_count_; ++q) size += 1 + 2 * counts_[q];
  return size;
}

namespace {

// The next `n` bytes in place, the cursor moved past them; null when fewer
// are left.
const uint8_t* TakeBytes(FileResource* resource, int64_t n) {
  // The bound is checked before the seek, so a short resource gives null rather than a pointer
  // past the end.
  if (resource->Size() - resource->Tell() < n) return nullptr;
  const uint8_t* data = reinterpret_cast<const uint8_t*>(resource->Data());
  // For n = 0 the current position is returned without moving.
  if (n > 0 && !resource->Seek(1, n)) return nullptr;
  return data;
}

}  // namespace

void CompactDecisionTreeQuestions::Clear() {
  own_lengths_.clear();
  own_strings_.clear();
  own_counts_.clear();
  string_count_ = 0;
  question_count_ = 0;
  lengths_ = nullptr;
  counts_ = nullptr;
  strings_.clear();
  lists_.clear();
}

bool CompactDecisionTreeQuestions::LoadMapped(FileResource* resource) {
  // Cleared first, so a failed load leaves both counts at 0.
  Clear();
  if (!resource->IsMemoryResource()) {
    LYRRA_LOG_ERROR("Compact questions are read from memory only");
    return false;
  }
  uint16_t strings = 0;
  // lengths_ points into the resource, one byte per string, and is read before the texts it sizes.
  if (ReadValues16(resource, &strings, 1, false) != 1 ||
      (lengths_ = TakeBytes(resource, strings)) == nullptr) {
    LYRRA_LOG_ERROR("Compact question strings run past the end of the data");
    return false;
  }
  strings_.resize(strings);
  for (uint16_t i = 0; i < strings; ++i) {
    // Each text follows the previous one directly, so its start depends on every earlier length.
    const uint8_t* text = TakeBytes(resource, lengths_[i]);
    if (text == nullptr) {
      LYRRA_LOG_ERROR("Compact question strings run past the end of the data");
      return false;
    }
    strings_[i] = reinterpret_cast<const char*>(text);
  }
  uint16_t questions = 0;
  if (ReadValues16(resource, &questions, 1, false) != 1 ||
      (counts_ = TakeBytes(resource, questions)) == nullptr) {
    LYRRA_LOG_ERROR("Compact questions run past the end of the data");
    return false;
  }
  lists_.resize(questions);
  for (uint16_t q = 0; q < questions; ++q) {
    // Each list takes 2 bytes per id; string_id reads them with memcpy because they may be
    // unaligned.
    lists_[q] = TakeBytes(resource, 2 * counts_[q]);
    if (lists_[q] == nullptr) {
      LYRRA_LOG_ERROR("Compact questions run past the end of the data");
      return false;
    }
  }
  // The counts are set only once every array is known to lie within the data.
  string_count_ = strings;
  question_count_ = questions;
  // Every stored string id must name a loaded string, which lets Answer index strings_ and
  // lengths_ without checks.
  for (uint16_t q = 0; q < questions; ++q) {
    for (int i = 0; i < counts_[q]; ++i) {
      if (string_id(q, i) >= strings) {
        LYRRA_LOG_ERROR("Compact question %d names missing string %d", q,
                        string_id(q, i));
        return false;
      }
    }
  }
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
