// ClassifyNAWRegexp: the normaliser module that finds semiotic expressions
// (dates, times, money, letter sequences, ...) by regular expressions over
// the text of the whole utterance and marks the tokens each match covers.
//
// Configuration ("text_norm.class_regexp"):
//
//   text_norm.class_regexp.regexp_ids { "date_us" "lseq" } ;  # match order
//   text_norm.class_regexp.force_lseq { "ABC" } ;   # stay letter sequences
//   text_norm.class_regexp.date_us.regexps { "(\d+)/(\d+)" } ;
//   text_norm.class_regexp.date_us.subexps { "month" "day" } ;
//   text_norm.class_regexp.date_us.semiotic_class "date" ;  # default: id
//   text_norm.class_regexp.date_us.tag_only "day" ;  # mark this group only
//   text_norm.class_regexp.date_us.preferred_style "short" ;
//
// "language" "en-GB" swaps "date_us" and "date_uk" in the order. Patterns
// of one class must have the same groups; one that can match the empty
// string is refused.
//
// Process writes on every token its offsets in the matching text (the
// names and fillers of the tokens in order) as "match_start"/"match_end".
// A match that starts and ends on token bounds, whose first token has no
// "status" and no other class, marks its tokens: "semiotic_class",
// "semiotic_pos", "semiotic_span", "type" "NAW", "status" ("say" on the
// first, "skip" on the others) and on the first "re_match" with each
// group's text and the "style". Earlier classes win. Then "lseq" tokens
// that the lexicon knows become "WORD", "EXL" or "HOM", and "NAW" tokens
// no class took become "verbatim".

#ifndef ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_CLASSIFY_NAW_REGEXP_H_
#define ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_CLASSIFY_NAW_REGEXP_H_

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/common/core/regexp.h"
#include "engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace lyrra {

class ClassifyNAWRegexp : public TextNormalizerModule {
 public:
  // Token features: the token's byte offsets in the matching text. The
  // tokenizer's "start_char"/"end_char" are left as they are.
  static constexpr char kMatchStart[] = "match_start";
  static constexpr char kMatchEnd[] = "match_end";

  using TextNormalizerModule::TextNormalizerModule;

  // Reads and compiles the configuration; false, logged, on a fault.
  bool Setup() override;
  // False only when a class of the order has no compiled patterns.
  bool Process(SynthesisOutput* output) override;

 private:
  // What a class's matches write, read once at Setup.
  struct ClassRule {
    std::string semiotic_class;
    bool has_tag_only = false;
    std::string tag_only;
    int tag_group = -1;  // index into the names; -1 when not among them
    bool has_preferred_style = false;
    std::string preferred_style;
    bool has_default_style = false;
    std::string default_style;
  };
  // A token's place in the matching text, and what the matches read of
  // its features, kept here so that a dropped match looks nothing up.
  struct TokenSpan {
    int start;
    int end;
    LinguisticItem* token;
    bool has_status;
    const std::string* semiotic_class;  // null when it has none
    // The "type" value; null when it has none or may have been replaced.
    const Val* type;
  };

  // One match in the matching text: byte offsets of the whole and of each
  // group, -1 for a group that took no part. Reused from match to match.
  struct Match {
    int start = 0;
    int end = 0;
    std::vector<int> group_starts;
    std::vector<int> group_ends;
  };

  bool SetupClass(const TreeMap& class_regexp, const std::string& id);
  // Marks the tokens of one match of class `id` in `text`; false when it
  // is dropped.
  bool ApplyMatch(const std::string& id, const ClassRule& rule,
                  const std::vector<std::string>& names,
                  const std::string& text, const Match& match,
                  const TreeMap* request_styles,
                  std::vector<TokenSpan>* spans) const;
  void ClassifyLetterSequence(LinguisticItem* token);

  std::vector<std::string> class_order_;
  std::unordered_map<std::string, std::vector<std::unique_ptr<Regexp>>>
      patterns_;
  std::unordered_map<std::string, std::vector<std::string>> subexp_names_;
  std::unordered_map<std::string, ClassRule> rules_;
  std::set<std::string> force_lseq_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_CLASSIFY_NAW_REGEXP_H_
