// Pattern-match questions: the yes/no questions that HMM decision trees ask
// about a segment's full-context label.
//
// A pattern is a glob over bytes: '*' matches any run (the empty one
// included), '?' exactly one byte, every other byte itself. There is no
// escape and no character class, case matters, and a pattern must cover the
// whole text.

#ifndef ENGINE_HMM_LABELS_PATT_MATCH_QUESTION_H_
#define ENGINE_HMM_LABELS_PATT_MATCH_QUESTION_H_

#include <string>
#include <vector>

#include "engine/common/core/decision_tree.h"

namespace speech {
namespace lyrra {

// Whether the zero-terminated `pattern` matches the whole zero-terminated
// `text`. Allocates nothing.
bool MatchPattern(const char* text, const char* pattern);

namespace hmm {

// Carries the label a question is asked about; does not own it.
class PattMatchPredictee : public Predictee {
 public:
  explicit PattMatchPredictee(const std::string* label) : label_(label) {}
  const std::string& label() const { return *label_; }

 private:
  const std::string* label_;
};

// A name and its patterns; answers yes when any pattern matches the label of
// a PattMatchPredictee. Creators fill the two fields directly.
class PattMatchQuestion : public QuestionBase {
 public:
  PattMatchQuestion() = default;
  PattMatchQuestion(const std::string& name,
                    const std::vector<std::string>& patterns)
      : name(name), patterns(patterns) {}

  // The predictee must be a PattMatchPredictee. Patterns are tried in order;
  // a question without patterns answers false.
  bool Answer(const Predictee& predictee) const override;
  std::string Name() const override { return name; }

  std::string name;
  std::vector<std::string> patterns;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_LABELS_PATT_MATCH_QUESTION_H_
