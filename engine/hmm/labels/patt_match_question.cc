#include "engine/hmm/labels/patt_match_question.h"

#include <cstring>

namespace speech {
namespace lyrra {
namespace {

// `budget` is the number of text bytes the stars may still absorb; a branch
// that would leave too few bytes for the rest of the pattern is cut.
bool MatchFrom(const char* text, const char* pattern, long budget) {
  if (budget < 0) return false;
  while (*text != '\0') {
    if (*pattern == '*') {
      if (MatchFrom(text + 1, pattern, budget - 1)) return true;
      ++pattern;
    } else if (*pattern == *text || *pattern == '?') {
      ++text;
      ++pattern;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

}  // namespace

bool MatchPattern(const char* text, const char* pattern) {
  long stars = 0;
  long others = 0;
  bool has_question_mark = false;
  const char* p = pattern;
  for (; *p != '\0'; ++p) {
    if (*p == '*') {
      ++stars;
    } else {
      ++others;
      if (*p == '?') has_question_mark = true;
    }
  }
  const long pattern_length = p - pattern;
  const long text_length = static_cast<long>(std::strlen(text));

  // "*run*": a plain substring search.
  if (!has_question_mark && stars == 2 && pattern_length >= 2 &&
      pattern[0] == '*' && pattern[pattern_length - 1] == '*') {
    const char* run = pattern + 1;
    const long run_length = pattern_length - 2;
    if (run_length == 0) return true;
    for (const char* t = text; text_length - (t - text) >= run_length; ++t) {
      if (*t == run[0] && std::memcmp(t, run, run_length) == 0) return true;
    }
    return false;
  }
  return MatchFrom(text, pattern, text_length - others);
}

namespace hmm {

bool PattMatchQuestion::Answer(const Predictee& predictee) const {
  const char* label =
      static_cast<const PattMatchPredictee&>(predictee).label().c_str();
  for (const std::string& pattern : patterns) {
    if (MatchPattern(label, pattern.c_str())) return true;
  }
  return false;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
