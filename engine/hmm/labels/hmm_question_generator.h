// The offline question-set generator: from a voice-building parameter file,
// every decision-tree question about the phones around a segment and about
// the feature pieces of its full-context label, written as a question-set
// text (QuestionList::Write).
//
// Parameter file: "phone_defs" (phone lists: "all", classes, optional
// "archiphonemes.symbol"), "features" (value lists; an empty list makes a
// feature numeric), "specification" (what to ask about: LEVEL.CONTEXT lists
// in phone mode, PART.LEVEL.CONTEXT lists in diphone mode, or flat
// FEATURE "CODE" entries), "hts_features" (codes) and the optional boolean
// "hmm_quinphone_context". Maps are walked in sorted key order.

#ifndef ENGINE_HMM_LABELS_HMM_QUESTION_GENERATOR_H_
#define ENGINE_HMM_LABELS_HMM_QUESTION_GENERATOR_H_

#include <set>
#include <string>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/tree_map.h"
#include "engine/hmm/labels/question_list.h"

namespace speech {
namespace lyrra {

class HmmQuestionGenerator {
 public:
  // Numeric ranges observed in the labels are cut to this many values.
  static constexpr int kMaxNumericValues = 1000;

  // `params` and `labels` are borrowed. `phone_mode` is false for diphone
  // units.
  HmmQuestionGenerator(const TreeMap* params,
                       const std::set<std::string>* labels, bool phone_mode)
      : params_(params), labels_(labels), phone_mode_(phone_mode) {}

  // Builds every question and writes the list; *unique_answers tells
  // whether no two questions share their answers. False after one logged
  // error, with nothing written.
  bool Generate(FileResource* output, bool* unique_answers);

  // One group of phone-identity questions "CONTEXT-PHONE" with the pattern
  // left + PHONE + right.
  bool AddPhoneQuestions(const std::string& context, const std::string& left,
                         const std::string& right);

  // The specification walk, in phone or diphone mode.
  bool AddPhoneFeatureQuestions();
  bool AddDiphoneFeatureQuestions();

  // The phones that do not contain "phone_defs.archiphonemes.symbol".
  static std::vector<std::string> RemoveArchiphonemes(
      const TreeMap& params, const std::vector<std::string>& phones);

  bool AddPhoneClassQuestions(bool phone_mode, const TreeMap& params,
                              const TreeMap& features,
                              const TreeMap& phone_defs,
                              const std::string& context,
                              const std::string& level,
                              const std::string& feature,
                              const std::string& part);
  bool AddContextValueQuestions(bool phone_mode, const TreeMap& features,
                                const std::string& part,
                                const std::string& context,
                                const std::string& level,
                                const std::string& feature,
                                std::string code);
  bool AddJointValueQuestions(const TreeMap& features,
                              const std::string& context,
                              const std::string& level,
                              const std::string& feature,
                              const std::string& code);
  bool AddValueQuestions(const TreeMap& features, const std::string& feature,
                         const std::string& code);
  // "==" and "<=" questions over the range of values the labels hold for
  // `code` (1 to 300 without labels). Always true.
  bool AddNumericQuestions(const std::string& name, const std::string& code);

  hmm::QuestionList& questions() { return questions_; }

 private:
  // Numeric questions for `name` when `values` is empty, else one question
  // "NAME==VALUE" per value.
  bool AddNamedValueQuestions(const std::string& name, const std::string& code,
                              const std::vector<std::string>& values);
  // Hands "NAME" { "P1", ... } to the list's parser.
  void AddQuestion(const std::string& name,
                   const std::vector<std::string>& patterns);
  bool WalkSpecification(bool phone_mode);
  // One LEVEL map of the walk (its CONTEXT entries hold feature lists),
  // with the parameter file's "hts_features", "features" and "phone_defs".
  bool AddLevelQuestions(bool phone_mode, const std::string& part,
                         const std::string& level, const Val& contexts,
                         const TreeMap& codes, const TreeMap& features,
                         const TreeMap& phone_defs);
  // The parameter file's nested map `name`; null, with `message` logged,
  // when it is missing or of another kind.
  const TreeMap* Section(const char* name, const char* message) const;

  const TreeMap* params_;
  const std::set<std::string>* labels_;
  bool phone_mode_;
  hmm::QuestionList questions_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_LABELS_HMM_QUESTION_GENERATOR_H_
