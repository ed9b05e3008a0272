/*
 * Classifies tokens by running configured regular expressions over the text of the whole
 * utterance. Process joins every token name and trailing filler into one string, recording each
 * token's byte range in a span list and as match_start and match_end features. Each class in
 * class_order_ then runs its patterns over that string; ApplyMatch maps a match onto the tokens it
 * covers exactly and marks them. Earlier classes and patterns win, because a token that has a
 * status can no longer start a match. A final pass resolves "lseq" tokens through the lexicon and
 * turns the remaining unmarked NAW tokens into "verbatim".
 */
#include "engine/text_normalizer/classify_naw/classify_naw_regexp.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/common/core/feature_reads.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/ling_arch/item_features.h"
#include "engine/text_normalizer/core/normalizer_items.h"
#include "re2/re2.h"

namespace speech {
namespace lyrra {
namespace {

namespace n = normalizer;

constexpr char kLseq[] = "lseq";
constexpr char kVerbatim[] = "verbatim";

// The feature names and values that Process writes or looks up for every
// token, made into strings once.
struct Names {
  const std::string name = n::kName;
  const std::string type = n::kType;
  const std::string status = n::kStatus;
  const std::string trailing_filler = n::kTrailingFiller;
  const std::string semiotic_class = n::kSemioticClass;
  const std::string semiotic_pos = n::kSemioticPos;
  const std::string semiotic_span = n::kSemioticSpan;
  const std::string re_match = n::kReMatch;
  const std::string style = n::kStyle;
  const std::string parse = n::kParse;
  const std::string match_start = ClassifyNAWRegexp::kMatchStart;
  const std::string match_end = ClassifyNAWRegexp::kMatchEnd;
  const std::string verbatim = kVerbatim;
  const std::string status_say = n::kStatusSay;
  const std::string status_skip = n::kStatusSkip;
  const std::string type_naw = n::kTypeNaw;
};

const Names& Strings() {
  // Allocated once and never freed, so the reference stays valid for the whole program.
  // Initialising a function-local static is thread-safe.
  static const Names* names = new Names;
  return *names;
}

// Tokens with at most this many features are read in one pass.
constexpr size_t kScannedFeatures = 12;

// The offset of the UTF-8 character after the one at `position`.
size_t NextCharacter(const std::string& text, size_t position) {
  // Advances past the current byte, then past every continuation byte (top bits 10), so a two-byte
  // character at 0 gives 2.
  ++position;
  while (position < text.size() &&
         (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80) {
    ++position;
  }
  return position;
}

// The value's text without a copy for strings; other kinds are rendered
// into `scratch`.
const std::string& TextRef(const Val& value, std::string* scratch) {
  // For non-string values the result refers to `scratch`, so it becomes invalid the next time
  // `scratch` is written.
  if (value.type() == Val::STRING) return value.GetString();
  *scratch = value.ToString();
  return *scratch;
}

bool IsList(const Val* value) {
  // A single STRING is accepted as well as a STRING_LIST.
  return value != nullptr &&
         (value->type() == Val::STRING_LIST || value->type() == Val::STRING);
}

// Whether some text has an empty match of `pattern`. An empty match
// depends only on the characters on either side of it, so every pair of a
// word character, a blank, a line end and the ends of the text is tried.
bool CanMatchEmpty(const std::string& pattern) {
  // longest_match is set, and log_errors is off so the probe stays silent. A pattern that does not
  // compile counts as unable to match empty.
  re2::RE2::Options options;
  options.set_longest_match(true);
  options.set_log_errors(false);
  const re2::RE2 expression(pattern, options);
  if (!expression.ok()) return false;
  static const char* const kProbes[] = {
      "",   "a",  " ",  "\n", "aa", "a ", "a\n", " a",  "  ",
      " \n", "\na", "\n ", "\n\n", "1", "a1", ".", "a.",  ".a", "é"};
  for (const char* probe : kProbes) {
    const re2::StringPiece text(probe);
    for (size_t at = 0; at <= text.size(); ++at) {
      // Anchoring both ends at the same offset tests only for an empty match there. For example,
      // "\b" matches at 0 in "a", and "x*" matches anywhere.
      if (expression.Match(text, at, at, re2::RE2::ANCHOR_BOTH, nullptr, 0)) {
        return true;
      }
    }
  }
  return false;
}

// The style of a semiotic class the request gave in the utterance's
// "style" feature set.
bool RequestStyle(const TreeMap* styles, const std::string& semiotic_class,
                  std::string* style) {
  // Returning false leaves `style` as the caller set it, so the request's style only replaces the
  // defaults when it names this class.
  if (styles == nullptr) return false;
  const Val* value = FindValue(*styles, semiotic_class);
  if (value == nullptr) return false;
  *style = TextOf(*value);
  return true;
}

}  // namespace

bool ClassifyNAWRegexp::Setup() {
  // Setup fails when the module has no "class_regexp" config at all.
  const TreeMap* class_regexp = OwnConfig("class_regexp");
  if (class_regexp == nullptr) return false;
  class_order_ = ListTexts(FindValue(*class_regexp, "regexp_ids"));
  const Val* language = FindValue(*params(), "language");
  // For "en-GB", "date_uk" runs in the place of "date_us" and "date_us" in the place of "date_uk".
  // The UK pattern therefore claims ambiguous dates first, since later matches on already marked
  // tokens are refused.
  if (language != nullptr && TextOf(*language) == "en-GB") {
    const auto us =
        std::find(class_order_.begin(), class_order_.end(), "date_us");
    const auto uk =
        std::find(class_order_.begin(), class_order_.end(), "date_uk");
    if (us != class_order_.end() && uk != class_order_.end()) {
      std::iter_swap(us, uk);
    }
  }
  for (const std::string& id : class_order_) {
    // Any class that fails aborts Setup. The classes before it are already compiled, and the rest
    // are left out of patterns_.
    if (!SetupClass(*class_regexp, id)) return false;
  }
  for (const std::string& text :
       ListTexts(FindValue(*class_regexp, "force_lseq"))) {
    // Names listed under "force_lseq" are later left untouched by ClassifyLetterSequence.
    force_lseq_.insert(text);
  }
  return true;
}

bool ClassifyNAWRegexp::SetupClass(const TreeMap& class_regexp,
                                   const std::string& id) {
  const TreeMap* rules = FindFeats(class_regexp, id);
  const Val* regexps =
      rules == nullptr ? nullptr : FindValue(*rules, "regexps");
  if (!IsList(regexps)) {
    LYRRA_LOG_ERROR(
        "Error - Regexp class %s has no defined regular expressions eg: "
        "textnorm.%s.regexps = {\"foo\", ... \"baa\"}",
        id.c_str(), id.c_str());
    return false;
  }
  // operator[] creates the entry. Clearing it lets a repeated Setup start over instead of
  // appending.
  std::vector<std::unique_ptr<Regexp>>& compiled = patterns_[id];
  compiled.clear();
  int groups = 0;
  for (const std::string& pattern : ListTexts(regexps)) {
    std::unique_ptr<Regexp> regexp(new Regexp);
    if (!regexp->Init(pattern)) {
      LYRRA_LOG_ERROR("Error compiling regexp '%s' for class %s",
                      pattern.c_str(), id.c_str());
      return false;
    }
    // The search after an empty match would start where it ended.
    if (CanMatchEmpty(pattern)) {
      LYRRA_LOG_ERROR("Error - regexp '%s' for class %s can match the empty "
                      "string",
                      pattern.c_str(), id.c_str());
      return false;
    }
    if (compiled.empty()) {
      // The first pattern fixes the group count; every later pattern in the class must have the
      // same count, so one list of subexp names fits them all.
      groups = regexp->NumGroups();
    } else if (regexp->NumGroups() != groups) {
      LYRRA_LOG_ERROR(
          "Error - number of subexpressions in regular expression '%s' for "
          "class %s does not match the others in same class (%d vs %d)",
          pattern.c_str(), id.c_str(), groups, regexp->NumGroups());
      return false;
    }
    compiled.push_back(std::move(regexp));
  }
  // An empty "regexps" list is accepted. The class then has no rule or names, but Process runs no
  // pattern for it, so the missing rule is never looked up.
  if (compiled.empty()) return true;
  const Val* subexps = FindValue(*rules, "subexps");
  if (!IsList(subexps) && groups != 0) {
    LYRRA_LOG_ERROR(
        "Error - no defined ids for subexpressions, class %s should have %d "
        "subexpression ids",
        id.c_str(), groups);
    return false;
  }
  std::vector<std::string> names = ListTexts(subexps);
  // Each group needs one name. For example, two groups need "subexps" to list exactly two names.
  if (static_cast<int>(names.size()) != groups) {
    LYRRA_LOG_ERROR(
        "Error - number of subexpressions in regexps for class %s does not "
        "match number of defined subexpression ids (%d vs %d)",
        id.c_str(), groups, static_cast<int>(names.size()));
    return false;
  }

  ClassRule rule;
  const Val* semiotic_class = FindValue(*rules, n::kSemioticClass);
  // Without an explicit "semiotic_class", the class id is used as the class name.
  rule.semiotic_class =
      semiotic_class == nullptr ? id : TextOf(*semiotic_class);
  if (const Val* tag_only = FindValue(*rules, "tag_only")) {
    rule.has_tag_only = true;
    rule.tag_only = TextOf(*tag_only);
    // tag_group is set only when tag_only names one of the subexps.
    const auto it = std::find(names.begin(), names.end(), rule.tag_only);
    if (it != names.end()) {
      rule.tag_group = static_cast<int>(it - names.begin());
    }
  }
  if (const Val* preferred = FindValue(*rules, "preferred_style")) {
    rule.has_preferred_style = true;
    rule.preferred_style = TextOf(*preferred);
  }
  // The engine-wide default style is looked up by semiotic class, not by class id.
  const Val* defaults =
      params()->HasPath("text_norm.verbalize.default_style")
          ? params()->GetPath("text_norm.verbalize.default_style")
          : nullptr;
  if (defaults != nullptr && defaults->type() == Val::FEATS) {
    if (const Val* style =
            FindValue(*defaults->GetFeats(), rule.semiotic_class)) {
      rule.has_default_style = true;
      rule.default_style = TextOf(*style);
    }
  }
  // The names and rule are stored only after every check has passed.
  subexp_names_[id] = std::move(names);
  rules_[id] = std::move(rule);
  return true;
}

bool ClassifyNAWRegexp::ApplyMatch(const std::string& id,
                                   const ClassRule& rule,
                                   const std::vector<std::string>& names,
                                   const std::string& text,
                                   const Match& match,
                                   const TreeMap* request_styles,
                                   std::vector<TokenSpan>* token_spans) const {
  const Names& s = Strings();
  std::vector<TokenSpan>& spans = *token_spans;
  const int num_groups = static_cast<int>(match.group_starts.size());
  int start = match.start;
  int end = match.end;
  // For a tag_only class, only that group's range is mapped to tokens, not the whole match.
  if (rule.has_tag_only) {
    if (rule.tag_group < 0) {
      LYRRA_LOG_ERROR(
          "regexp %s marked as \"tag_only\" subexp/field %s,but no such "
          "subexp is defined in text_norm.class_regexp.%s.subexps",
          id.c_str(), rule.tag_only.c_str(), id.c_str());
      return false;
    }
    start = match.group_starts[rule.tag_group];
    end = match.group_ends[rule.tag_group];
    // A group that took no part covers no tokens.
    if (start < 0) return false;
  }

  // The spans are in stream order with non-decreasing starts.
  size_t first = std::lower_bound(spans.begin(), spans.end(), start,
                                  [](const TokenSpan& span, int offset) {
                                    return span.start < offset;
                                  }) -
                 spans.begin();
  // Skips zero-width spans that share this start, so the match begins on a token that has text.
  while (first < spans.size() && spans[first].start == start &&
         spans[first].end <= start) {
    ++first;
  }
  // The match must begin exactly at a token start. For example, with "12" at [0,2), a "/" filler,
  // and "05" at [3,5), the match "12/05" = [0,5) covers both tokens, while "2/0" fails.
  if (first == spans.size() || spans[first].start != start) return false;
  size_t last = first;
  while (last < spans.size() && spans[last].end < end) ++last;
  if (last == spans.size() || spans[last].end != end) return false;

  // A token already marked by an earlier class or pattern, or one that came in with a status,
  // cannot start a new match.
  if (spans[first].has_status) return false;
  // A markup class on the first token only admits a rule with the same class.
  if (spans[first].semiotic_class != nullptr &&
      *spans[first].semiotic_class != rule.semiotic_class) {
    return false;
  }
  TreeMap& head = spans[first].token->features();
  std::string style;
  bool styled = false;
  // Precedence runs from the default style, to the rule's preferred style, to the request's style
  // for the class. An empty result counts as no style.
  if (rule.has_default_style) {
    style = rule.default_style;
    styled = true;
  }
  if (rule.has_preferred_style) {
    style = rule.preferred_style;
    styled = true;
  }
  styled |= RequestStyle(request_styles, rule.semiotic_class, &style);
  styled = styled && !style.empty();

  // Made also for a class without groups when a style is to be stored.
  TreeMap* re_match = nullptr;
  if (num_groups > 0 || styled || FindValue(head, s.re_match) != nullptr) {
    re_match = head.AddFeats(s.re_match);
  }
  // Only the first token is said; the others get status "skip" below.
  head.SetString(s.status, s.status_say);
  if (re_match != nullptr) {
    for (int group = 0; group < num_groups; ++group) {
      const int group_start = match.group_starts[group];
      // Groups are stored under their subexp names. A group that took no part is stored as an
      // empty string.
      re_match->SetString(
          names[group],
          group_start < 0 ? std::string_view()
                          : std::string_view(text).substr(
                                group_start,
                                match.group_ends[group] - group_start));
    }
    if (styled) re_match->SetString(s.style, style);
  }

  int marked = 0;
  for (size_t i = first; i < spans.size() && spans[i].end <= end; ++i) {
    TreeMap& features = spans[i].token->features();
    features.SetString(s.semiotic_class, rule.semiotic_class);
    features.SetInt(s.semiotic_pos, ++marked);
    // The type feature is rewritten, which may replace the Val that span.type pointed to, so
    // span.type is cleared and the final pass reads the type again.
    features.SetString(s.type, s.type_naw);
    if (i != first) features.SetString(s.status, s.status_skip);
    spans[i].has_status = true;
    spans[i].type = nullptr;
    // Points into rules_, which must stay unchanged while Process runs.
    spans[i].semiotic_class = &rule.semiotic_class;
  }
  for (size_t i = first; i < first + marked; ++i) {
    // Unlike the first-token-only span in ClassifyNAWBasic, every marked token gets the count. For
    // example, a two-token match gives span 2 on both tokens.
    spans[i].token->features().SetInt(s.semiotic_span, marked);
  }
  return true;
}

void ClassifyNAWRegexp::ClassifyLetterSequence(LinguisticItem* token) {
  TreeMap& features = token->features();
  const std::string name = TextOf(*features.Get(n::kName));
  // A single character or a forced name keeps its NAW type.
  if (name.size() == 1 || force_lseq_.count(name) != 0) return;
  if (lexicon() == nullptr) return;
  const std::string lower = StringToLower(name);
  const std::vector<std::string> ids = lexicon()->GetWordIdsForSpelling(lower);
  // Lookup uses the lowercased name. One id with a pronunciation in the utterance language makes a
  // WORD. No ids, or one id without such a pronunciation, makes an EXL when the spelling is known.
  // Two or more ids make a homograph with its list.
  if (ids.size() == 1 &&
      lexicon()->ContainsPron(ids[0], TextOf(*params()->Get("language")))) {
    features.SetString(n::kType, n::kTypeWord);
  } else if (ids.size() < 2) {
    if (lexicon()->ContainsSpelling(lower)) {
      features.SetString(n::kType, n::kTypeExl);
      features.SetString(n::kSpelling, lower);
    }
  } else {
    features.SetString(n::kType, n::kTypeHomograph);
    features.SetStringList(n::kHomographs, ids);
    features.SetString(n::kSpelling, lower);
  }
}

bool ClassifyNAWRegexp::Process(SynthesisOutput* output) {
  LinguisticUtterance* utterance = output->utterance.get();
  if (utterance == nullptr) return true;

  const Names& s = Strings();
  size_t count = 0;
  for (const LinguisticItem* token = utterance->token_stream()->head();
       token != nullptr; token = token->next()) {
    ++count;
  }
  // Kept by the thread from call to call: growing them anew would free and
  // make large blocks, on which the allocator first merges all its freed
  // small ones, slowing every feature write after it.
  thread_local std::string text;
  thread_local std::vector<TokenSpan> spans;
  text.clear();
  spans.clear();
  // The count lets spans reserve once, with one entry per token.
  spans.reserve(count);
  // start is the byte offset of the current token in `text`.
  int start = 0;
  std::string scratch;
  for (LinguisticItem* token = utterance->token_stream()->head();
       token != nullptr; token = token->next()) {
    TreeMap& features = token->features();
    // A token holds a handful of features: one pass over them finds those
    // read here without hashing each name.
    const Val* name_value = nullptr;
    const Val* semiotic_class = nullptr;
    const Val* status = nullptr;
    const Val* filler = nullptr;
    const Val* type = nullptr;
    const TreeMap::FeatureMap& table = features.features();
    // Tables of at most kScannedFeatures entries are scanned linearly; larger ones are looked up
    // by name.
    if (table.size() <= kScannedFeatures) {
      for (const auto& entry : table) {
        const std::string& key = entry.first;
        if (key == s.name) {
          name_value = entry.second;
        } else if (key == s.type) {
          type = entry.second;
        } else if (key == s.semiotic_class) {
          semiotic_class = entry.second;
        } else if (key == s.status) {
          status = entry.second;
        } else if (key == s.trailing_filler) {
          filler = entry.second;
        }
      }
    } else {
      name_value = FindValue(features, s.name);
      type = FindValue(features, s.type);
      semiotic_class = FindValue(features, s.semiotic_class);
      status = FindValue(features, s.status);
      filler = FindValue(features, s.trailing_filler);
    }
    if (name_value == nullptr) name_value = features.Get(s.name);  // ends
    // `name` may refer to `scratch`, so it is appended here, before `scratch` is reused for the
    // filler.
    const std::string& name = TextRef(*name_value, &scratch);
    int end = start + static_cast<int>(name.size());
    if (name.empty() && start != 0) end = start + 1;
    text += name;
    // Tokens record their own byte range in the joined text.
    features.SetInt(s.match_start, start);
    features.SetInt(s.match_end, end);
    // A non-string class is rewritten as a string so the span can keep a pointer to its text. The
    // lookup is repeated because the old value was replaced.
    if (semiotic_class != nullptr && semiotic_class->type() != Val::STRING) {
      features.SetString(s.semiotic_class, TextOf(*semiotic_class));
      semiotic_class = FindValue(features, s.semiotic_class);
    }
    spans.push_back({start, end, token, status != nullptr,
                     semiotic_class == nullptr ? nullptr
                                               : &semiotic_class->GetString(),
                     type});
    start = end;
    // The filler goes into the text but not into the token's range; the next token starts after
    // it.
    if (filler != nullptr) {
      const std::string& trailing = TextRef(*filler, &scratch);
      text += trailing;
      start += static_cast<int>(trailing.size());
    }
  }

  const TreeMap* request_styles = FindFeats(utterance->features(), s.style);
  bool result = true;
  const re2::StringPiece input(text);
  std::vector<re2::StringPiece> pieces;
  Match match;
  for (const std::string& id : class_order_) {
    const auto compiled = patterns_.find(id);
    // A class with no compiled patterns makes the result false and skips every class after it.
    if (compiled == patterns_.end()) {
      result = false;
      break;
    }
    const auto names = subexp_names_.find(id);
    const auto rule = rules_.find(id);
    for (const std::unique_ptr<Regexp>& regexp : compiled->second) {
      if (!regexp->IsValid()) continue;
      // Every non-overlapping match, left to right, read in place.
      const re2::RE2& expression = *regexp->expression();
      const int groups = regexp->NumGroups();
      // Element 0 holds the whole match, and groups take elements 1 to groups.
      pieces.resize(groups + 1);
      match.group_starts.resize(groups);
      match.group_ends.resize(groups);
      size_t position = 0;
      while (position <= text.size() &&
             expression.Match(input, position, text.size(),
                              re2::RE2::UNANCHORED, pieces.data(),
                              groups + 1)) {
        match.start = static_cast<int>(pieces[0].data() - text.data());
        match.end = match.start + static_cast<int>(pieces[0].size());
        for (int group = 0; group < groups; ++group) {
          const re2::StringPiece& piece = pieces[group + 1];
          // A group that took no part has a null data pointer and is recorded as -1.
          const bool took_part = piece.data() != nullptr;
          match.group_starts[group] =
              took_part ? static_cast<int>(piece.data() - text.data()) : -1;
          match.group_ends[group] =
              took_part ? match.group_starts[group] +
                              static_cast<int>(piece.size())
                        : -1;
        }
        if (names == subexp_names_.end() || rule == rules_.end()) {
          LYRRA_LOG_ERROR("Failed to find \"%s\"", id.c_str());
        } else {
          // A refused match is ignored, and the search continues after it.
          ApplyMatch(id, rule->second, names->second, text, match,
                     request_styles, &spans);
        }
        // Searching from the match end gives non-overlapping matches.
        position = static_cast<size_t>(match.end);
        // An empty match steps forward one UTF-8 character, or stops at the end of the text, so
        // the loop always advances.
        if (match.start == match.end) {
          if (position == text.size()) break;
          position = NextCharacter(text, position);
        }
      }
    }
  }

  for (const TokenSpan& span : spans) {
    TreeMap& features = span.token->features();
    const Val* type = span.type;
    // A token is classified as a letter sequence only when its class is "lseq". Its type is read
    // again afterwards, because ClassifyLetterSequence may rewrite it.
    if (span.semiotic_class != nullptr && *span.semiotic_class == kLseq) {
      ClassifyLetterSequence(span.token);
      type = nullptr;
    }
    if (type == nullptr) type = features.Get(s.type);  // ends when missing
    // Only NAW tokens are treated here, and a token that has both a class and a status is left
    // alone. A NAW token with a markup class but no status is overwritten as verbatim.
    if (TextRef(*type, &scratch) != s.type_naw ||
        (span.semiotic_class != nullptr && span.has_status)) {
      continue;
    }
    features.SetString(s.semiotic_class, s.verbatim);
    if (TreeMap* parse = features.AddFeats(s.parse)) {
      // The parse's verbatim entry holds the token's name text.
      parse->SetString(s.verbatim, TextRef(*features.Get(s.name), &scratch));
    }
    features.SetString(s.status, s.status_say);
    features.SetInt(s.semiotic_span, 1);
    features.SetInt(s.semiotic_pos, 1);
  }
  // The result is false only when a class in class_order_ had no compiled patterns. Refused
  // matches and missing rules do not change it.
  return result;
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(ClassifyNAWRegexp);

}  // namespace lyrra
}  // namespace speech
