#include "engine/hmm/labels/patt_match_question.h"

#include <cstring>

namespace speech {
namespace lyrra {
namespace {

// Stars absorb text from the last star seen: on a mismatch the match
// resumes there with the star taking one more byte. Gives the same answers
// as trying every split recursively, without recursion.
bool MatchGeneral(const char* text, const char* pattern) {
  const char* star_pattern = nullptr;
  const char* star_text = nullptr;
  while (*text != '\0') {
    if (*pattern == '*') {
      star_pattern = ++pattern;
      star_text = text;
    } else if (*pattern == *text || *pattern == '?') {
      ++text;
      ++pattern;
    } else if (star_pattern != nullptr) {
      pattern = star_pattern;
      text = ++star_text;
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
  bool has_question_mark = false;
  const char* p = pattern;
  for (; *p != '\0'; ++p) {
    if (*p == '*') {
      ++stars;
    } else if (*p == '?') {
      has_question_mark = true;
    }
  }
  const long pattern_length = p - pattern;

  // "*run*": a plain substring search.
  if (!has_question_mark && stars == 2 && pattern_length >= 2 &&
      pattern[0] == '*' && pattern[pattern_length - 1] == '*') {
    const char* run = pattern + 1;
    const size_t run_length = pattern_length - 2;
    if (run_length == 0) return true;
    const size_t text_length = std::strlen(text);
    const char* end = text + text_length;
    for (const char* t = text; static_cast<size_t>(end - t) >= run_length;
         ++t) {
      t = static_cast<const char*>(
          std::memchr(t, run[0], end - t - run_length + 1));
      if (t == nullptr) return false;
      if (std::memcmp(t, run, run_length) == 0) return true;
    }
    return false;
  }
  // Too short a text for the pattern's other bytes fails at once.
  if (static_cast<long>(strnlen(text, pattern_length - stars)) <
      pattern_length - stars) {
    return false;
  }
  return MatchGeneral(text, pattern);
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
