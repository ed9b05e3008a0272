/*
 * QuestionList holds each question twice: in questions_ in adding order, and in index_ by name,
 * which Add uses to refuse duplicate names. Parse turns definition text into a PattMatchQuestion.
 * It adds the question, or keeps it in set_aside_ when IsUniqueAnswerSet finds an earlier question
 * with the same pattern set. Comments are stored next to the index of the question they follow,
 * and Write interleaves them with the question lines.
 */
#include "engine/hmm/labels/question_list.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {
namespace hmm {

const std::vector<std::string>& QuestionPatterns(
    const QuestionBase& question) {
  // The static empty vector is allocated once and never freed, so the returned reference stays
  // valid for questions that are not PattMatchQuestions.
  static const std::vector<std::string>* const kNone =
      new std::vector<std::string>();
  const auto* patt = dynamic_cast<const PattMatchQuestion*>(&question);
  return patt != nullptr ? patt->patterns : *kNone;
}

std::string QuestionToText(const QuestionBase& question) {
  std::string text = "QS \"" + question.Name() + "\" { ";
  const std::vector<std::string>& patterns = QuestionPatterns(question);
  for (size_t i = 0; i < patterns.size(); ++i) {
    text += "\"" + patterns[i] + "\"";
    if (i + 1 < patterns.size()) text += ", ";
  }
  return text + " }";
}

QuestionList::QuestionList() { index_.reserve(10); }

QuestionList::~QuestionList() { Clear(); }

bool QuestionList::Add(QuestionBase* question) {
  // The name check comes first, so on a clash neither container changes.
  if (!index_.emplace(question->Name(), question).second) return false;
  questions_.push_back(question);
  return true;
}

QuestionBase* QuestionList::Find(const std::string& name) const {
  const auto it = index_.find(name);
  return it == index_.end() ? nullptr : it->second;
}

void QuestionList::Clear() {
  if (owns_questions_) {
    for (QuestionBase* question : questions_) delete question;
  }
  questions_.clear();
  index_.clear();
}

void QuestionList::AddComment(const std::string& text) {
  if (questions_.empty()) return;
  // Stores the index of the last question, which Write matches against its question loop.
  comment_positions_.push_back(size() - 1);
  comments_.push_back(text);
}

void QuestionList::Parse(const std::string& definition) {
  auto question = std::make_unique<PattMatchQuestion>();
  const size_t open = definition.find('{');
  const size_t close = definition.find('}');
  std::string pattern_text;
  // Without a '{' followed by a '}', the question gets no patterns. The name is then cut at npos,
  // which means the whole definition.
  if (open != std::string::npos && close != std::string::npos &&
      close > open) {
    pattern_text = definition.substr(open + 1, close - open - 1);
  }
  EraseAllOf(&pattern_text, '"');
  EraseAllOf(&pattern_text, ' ');
  // Empty pieces are dropped, as the header and the tests require, so "x,,y," gives two patterns.
  question->patterns = SplitString(pattern_text, ',');
  question->name = definition.substr(0, open);
  EraseAllOf(&question->name, '"');
  EraseAllOf(&question->name, ' ');

  int found = -1;
  // The first question is never compared against anything.
  if (questions_.empty() ||
      IsUniqueAnswerSet(questions_, -1, question->patterns, &found)) {
    // When Add refuses the name, the unique_ptr still owns the question and deletes it, so a name
    // clash discards it rather than setting it aside.
    if (Add(question.get())) question.release();
  } else {
    set_aside_.push_back(std::move(question));
  }
}

bool QuestionList::IsUniqueAnswerSet(
    const std::vector<QuestionBase*>& questions, int skip,
    const std::vector<std::string>& patterns, int* found) {
  // Two answer sets count as equal when they have the same size and every pattern of the stored
  // question appears among `patterns`. So {x, y} equals {y, x}, and two empty sets are equal (0
  // shared out of 0).
  for (size_t i = 0; i < questions.size(); ++i) {
    if (static_cast<int>(i) == skip) continue;
    const std::vector<std::string>& own = QuestionPatterns(*questions[i]);
    if (own.size() != patterns.size()) continue;
    size_t shared = 0;
    for (const std::string& pattern : own) {
      for (const std::string& other : patterns) {
        if (pattern == other) {
          ++shared;
          break;
        }
      }
    }
    if (shared == own.size()) {
      *found = static_cast<int>(i);
      return false;
    }
  }
  return true;
}

bool QuestionList::HasUniqueAnswers() const {
  for (size_t i = 0; i < questions_.size(); ++i) {
    int found = -1;
    // Skipping i keeps a question from matching itself; *found may point before or after it.
    if (!IsUniqueAnswerSet(questions_, static_cast<int>(i),
                           QuestionPatterns(*questions_[i]), &found)) {
      LYRRA_LOG_ERROR("Answers in question \"%s\" have already been defined "
                      "in \"%s\"",
                      QuestionToText(*questions_[i]).c_str(),
                      QuestionToText(*questions_[found]).c_str());
      return false;
    }
  }
  return true;
}

bool QuestionList::Write(FileResource* file) const {
  // An empty comment prints only a line feed, which leaves an empty line.
  auto write_comment = [file](const std::string& text) {
    if (text.empty()) {
      file->Printf("\n");
    } else {
      file->Printf("#\n# %s\n#\n", text.c_str());
    }
  };
  // A non-empty first comment is printed before the first question as well as at its own position.
  if (!comments_.empty() && !comments_[0].empty()) write_comment(comments_[0]);
  size_t c = 0;
  for (size_t i = 0; i < questions_.size(); ++i) {
    file->Printf("%s\n", QuestionToText(*questions_[i]).c_str());
    // Comments are taken in recorded order, each once its position equals the current question
    // index.
    if (c < comments_.size() &&
        comment_positions_[c] == static_cast<int>(i)) {
      write_comment(comments_[c]);
      ++c;
    }
  }
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
