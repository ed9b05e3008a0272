// A compiled regular expression with the engine's fixed matching options.
//
// Patterns are UTF-8 and use leftmost-longest semantics: of the matches that
// start leftmost, the longest wins (so a|ab finds ab in "ab"). Offsets are
// byte offsets into the UTF-8 text.
//
//   Regexp regexp;
//   if (!regexp.Init("a(b)?c")) return false;  // the reason is logged
//   std::vector<RegexpMatch> matches;
//   regexp.FindAll(text, &matches);

#ifndef ENGINE_COMMON_CORE_REGEXP_H_
#define ENGINE_COMMON_CORE_REGEXP_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace re2 {
class RE2;
}

namespace speech {
namespace lyrra {

// One match found by Regexp::FindAll.
struct RegexpMatch {
  int32_t start = 0;       // byte offset of the match
  int32_t end = 0;         // start + length
  std::string text;        // the matched bytes
  int32_t num_groups = 0;  // the Regexp's group count
  int32_t length = 0;
  // Capturing groups 1..num_groups in order. A group that took no part in
  // the match has empty text and start and end -1.
  std::vector<std::string> group_texts;
  std::vector<int32_t> group_starts;
  std::vector<int32_t> group_ends;  // group start + group length
};

class Regexp {
 public:
  Regexp();
  Regexp(const Regexp&) = delete;
  Regexp& operator=(const Regexp&) = delete;
  ~Regexp();

  // Compiles `pattern`, replacing any earlier one. On failure logs the
  // reason and leaves the Regexp empty (not holding the earlier pattern).
  bool Init(const std::string& pattern);
  void Clear();

  bool IsValid() const;
  // Number of capturing groups; -1 when nothing is compiled.
  int NumGroups() const { return num_groups_; }
  // The compiled expression, for callers that walk the matches without
  // copying them out; null when nothing is compiled.
  const re2::RE2* expression() const { return expression_.get(); }

  // False when not valid; otherwise whether the pattern matches somewhere
  // in (PartialMatch) or all of (FullMatch) the text.
  bool PartialMatch(const std::string& text) const;
  bool FullMatch(const std::string& text) const;

  // Replaces *matches with every non-overlapping match, left to right.
  // After an empty match the search resumes one UTF-8 character later, so
  // patterns that can match the empty string terminate. Does nothing when
  // the Regexp is not valid.
  void FindAll(const std::string& text,
               std::vector<RegexpMatch>* matches) const;

 private:
  std::unique_ptr<re2::RE2> expression_;
  int num_groups_;
};

// Whether `pattern`, compiled with re2's default options (leftmost-first,
// errors logged by re2), matches somewhere in `text`.
bool RegExpPartialMatch(const std::string& pattern, const std::string& text);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_REGEXP_H_
