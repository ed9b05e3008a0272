/*
 * Applies ordered string rules to a copy of an English word and keeps the input, so the caller
 * learns whether any rule fired. The final-"e" moves run first, then the ism, qu and x
 * replacements, then the able and ate rules for words still longer than three characters.
 */
#include "engine/phonology/g2p_fst/spelling_rewriter.h"

#include <cstring>

#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {
namespace {

void ReplaceEnding(size_t length, const std::string& ending,
                   std::string* text) {
  // Callers check the size first, because length must not exceed text->size().
  text->replace(text->size() - length, length, ending);
}

bool IsIn(char c, const char* set) {
  // For c == '\0', strchr would match the set's terminating NUL, so that case is ruled out first.
  return c != '\0' && std::strchr(set, c) != nullptr;
}

}  // namespace

bool SpellingRewriter::Rewrite(const std::string& word) {
  input_ = word;
  rewritten_ = word;
  std::string& w = rewritten_;
  const size_t n = word.size();
  // The "e" of a final "es" or "ez" moves before the consonant.
  if (n >= 4 && (EndsWith(w, "es") || EndsWith(w, "ez"))) {
    // E.g. for "hates", c is 't', so "tes" becomes "ets", giving "haets"; "ages" and "buzzes" stay
    // as they are.
    const char c = w[w.size() - 3];
    if (!IsIn(c, "gshz")) {
      ReplaceEnding(3, std::string("e") + c + w.back(), &w);
    }
  }
  // A final "e" after a consonant swaps places with it.
  if (n >= 3 && EndsWith(w, "e")) {
    const char c = w[w.size() - 2];
    if (!IsIn(c, "aeiou")) ReplaceEnding(2, std::string("e") + c, &w);
  }
  ReplaceAll(&w, "ism", "izem");
  ReplaceAll(&w, "qu", "kw");
  ReplaceAll(&w, "x", "ks");
  // The size is taken after the replacements: "box" has become "boks" and goes on to the later
  // rules.
  if (w.size() <= 3) return w != input_;
  if (ContainsSubstring(w, "able") &&
      (EndsWith(w, "able") || ContainsSubstring(w, "table") ||
       ContainsSubstring(w, "ableness") || ContainsSubstring(w, "able-"))) {
    ReplaceAll(&w, "able", "abel");
  }
  if (ContainsSubstring(w, "ate")) {
    if (EndsWith(w, "ate")) ReplaceEnding(3, "aet", &w);
    ReplaceAll(&w, "hate-", "haet-");
    ReplaceAll(&w, "hatef", "haetf");
    ReplaceAll(&w, "batem", "baetm");
    if (w.size() > 4 && EndsWith(w, "ates")) ReplaceEnding(4, "aets", &w);
    if (w.size() > 5 && EndsWith(w, "ately")) ReplaceEnding(5, "aetly", &w);
  }
  return w != input_;
}

}  // namespace lyrra
}  // namespace speech
