// QuestionList: the decision-tree questions of one question set, in the
// order they were added and indexed by name.
//
// Question-set text, as Write prints it (one line feed after each line):
//
//   QS "NAME" { "P1", "P2" }        a question; no patterns: {  }
//   #\n# TEXT\n#                    a comment block
//   (an empty line)                 an empty comment
//
// The first comment is written as a block before the first question when it
// is not empty, and every comment after the question it follows.

#ifndef ENGINE_HMM_LABELS_QUESTION_LIST_H_
#define ENGINE_HMM_LABELS_QUESTION_LIST_H_

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/common/core/decision_tree.h"
#include "engine/common/core/file_resource.h"
#include "engine/hmm/labels/patt_match_question.h"

namespace speech {
namespace lyrra {
namespace hmm {

class QuestionList {
 public:
  // An empty list that owns its questions.
  QuestionList();
  QuestionList(const QuestionList&) = delete;
  QuestionList& operator=(const QuestionList&) = delete;
  // Clears the list, then deletes the set-aside questions.
  ~QuestionList();

  void set_owns_questions(bool owns) { owns_questions_ = owns; }

  // False, with nothing changed and the caller still owning `question`, when
  // a question of the same name is indexed; otherwise appends it (the list
  // takes it over when it owns its questions).
  bool Add(QuestionBase* question);
  int size() const { return static_cast<int>(questions_.size()); }
  bool empty() const { return questions_.empty(); }

  // Counted from the most recently added question: 0 is the last one added.
  QuestionBase* GetQuestion(int i) const {
    return questions_[questions_.size() - 1 - i];
  }
  // In the order of adding.
  QuestionBase* RawQuestion(int i) const { return questions_[i]; }
  // The question of exactly that name; null when there is none.
  QuestionBase* Find(const std::string& name) const;

  // Deletes the questions when the list owns them and empties the list;
  // comments and set-aside questions stay.
  void Clear();

  // Records `text` after the most recently added question; nothing on an
  // empty list.
  void AddComment(const std::string& text);

  // Makes a question from a definition `NAME { P1, P2 }` (double quotes and
  // blanks anywhere are dropped, empty patterns too) and adds it, or sets it
  // aside when an earlier question has the same answer set. A question whose
  // name is taken is discarded.
  void Parse(const std::string& definition);

  // True when no question of `questions` other than the one at `skip` (-1:
  // none) has the same answer set as `patterns`; otherwise false with the
  // first such position in *found.
  static bool IsUniqueAnswerSet(const std::vector<QuestionBase*>& questions,
                                int skip,
                                const std::vector<std::string>& patterns,
                                int* found);
  // False, with one error naming the first pair, when two questions share
  // their answer set.
  bool HasUniqueAnswers() const;

  // The questions Parse set aside, in the order they were refused.
  const std::vector<std::unique_ptr<PattMatchQuestion>>& DeletedQuestions()
      const {
    return set_aside_;
  }

  // Writes the question-set text; always true.
  bool Write(FileResource* file) const;

 private:
  std::unordered_map<std::string, QuestionBase*> index_;
  std::vector<QuestionBase*> questions_;
  bool owns_questions_ = true;
  std::vector<int> comment_positions_;
  std::vector<std::string> comments_;
  std::vector<std::unique_ptr<PattMatchQuestion>> set_aside_;
};

// The patterns of a question; empty for questions of other kinds.
const std::vector<std::string>& QuestionPatterns(const QuestionBase& question);

// The question line of the text form, without its line feed.
std::string QuestionToText(const QuestionBase& question);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_LABELS_QUESTION_LIST_H_
