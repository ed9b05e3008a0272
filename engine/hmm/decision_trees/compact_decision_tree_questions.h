// The compiled questions shared by all compact trees of a registry: every
// distinct pattern string stored once, every distinct question name given a
// 16-bit id, and each id mapped to the string ids of its patterns.
//
// Question block (little-endian, no alignment):
//   S (uint16), S string lengths (uint8), the S strings back to back,
//   Q (uint16), Q pattern counts (uint8), then per question its string ids
//   (count x uint16).
// A loaded block is used in place; its arrays need not be aligned.

#ifndef ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_QUESTIONS_H_
#define ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_QUESTIONS_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "engine/ling_arch/bidirectional_map.h"

namespace speech {
namespace lyrra {
namespace hmm {

class RegularDecisionTreeRegistry;

// Assigns the ids while compiling; afterwards it owns the string-id lists
// the compiled table points into, so it must outlive the table.
class CompactQuestionRegistry {
 public:
  CompactQuestionRegistry() : strings_("compact question strings") {}

  // Gives ids to the questions of every set in ascending stream order and,
  // within a set, in QuestionList::GetQuestion order. A name met again keeps
  // the patterns of its first occurrence.
  bool AssembleStrings(const RegularDecisionTreeRegistry& regular);

  bool FindQuestionId(const std::string& name, uint16_t* id) const;
  // The id's decimal text; `text` unchanged when the name has none.
  bool QuestionIdString(const std::string& name, std::string* text) const;

  const BidirectionalMap<unsigned short>& strings() const { return strings_; }
  const std::vector<std::vector<uint16_t>>& id_lists() const {
    return id_lists_;
  }

 private:
  std::unordered_map<std::string, uint16_t> question_ids_;
  BidirectionalMap<unsigned short> strings_;
  std::vector<std::vector<uint16_t>> id_lists_;
};

class CompactDecisionTreeQuestions {
 public:
  static constexpr int kMaxStringLength = 254;
  static constexpr int kMaxPatterns = 255;
  static constexpr int kMaxQuestions = 65534;
  static constexpr int kMaxStrings = 65535;

  CompactDecisionTreeQuestions() = default;
  CompactDecisionTreeQuestions(const CompactDecisionTreeQuestions&) = delete;
  CompactDecisionTreeQuestions& operator=(const CompactDecisionTreeQuestions&) =
      delete;

  // Compiles the questions of every set of `regular` into `questions`; the
  // returned registry (null on failure, after one error) must outlive them.
  static std::unique_ptr<CompactQuestionRegistry> Compile(
      CompactDecisionTreeQuestions* questions,
      const RegularDecisionTreeRegistry& regular);
  // Empties the table.
  void Clear();
  // Fills the table from the ids of `registry`.
  bool Build(const CompactQuestionRegistry& registry);

  // Whether any pattern of question `id` matches `label`. No checks: `id` is
  // below question_count() (the loader checks stored trees).
  bool Answer(uint16_t id, const char* label) const;

  bool Save(FileResource* resource) const;
  // Uses the block where it lies in a memory resource, which must outlive
  // the table. False, with one error, for any other resource, a block that
  // runs past the end of the data or a string id without a string.
  bool LoadMapped(FileResource* resource);
  uint32_t SerializedSize() const;

  uint16_t string_count() const { return string_count_; }
  uint16_t question_count() const { return question_count_; }
  uint8_t pattern_count(uint16_t id) const { return counts_[id]; }
  uint16_t string_id(uint16_t id, int i) const {
    uint16_t value;
    std::memcpy(&value, lists_[id] + 2 * i, sizeof(value));
    return value;
  }

 private:
  uint16_t string_count_ = 0;
  const uint8_t* lengths_ = nullptr;
  std::vector<const char*> strings_;
  uint16_t question_count_ = 0;
  const uint8_t* counts_ = nullptr;
  std::vector<const uint8_t*> lists_;
  // What a compiled table owns; the pointers above point here.
  std::vector<uint8_t> own_lengths_;
  std::vector<std::string> own_strings_;
  std::vector<uint8_t> own_counts_;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_QUESTIONS_H_
