#include "engine/phonology/g2p_fst/spelling_rewriter.h"

#include <cstring>

namespace speech {
namespace lyrra {
namespace {

bool EndsWith(const std::string& text, const char* suffix) {
  const size_t length = std::strlen(suffix);
  return text.size() >= length &&
         text.compare(text.size() - length, length, suffix) == 0;
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Replaces every occurrence from the left, continuing after each
// replacement.
void ReplaceAll(const char* from, const char* to, std::string* text) {
  const size_t from_length = std::strlen(from);
  const size_t to_length = std::strlen(to);
  for (size_t at = text->find(from); at != std::string::npos;
       at = text->find(from, at + to_length)) {
    text->replace(at, from_length, to);
  }
}

void ReplaceEnding(size_t length, const std::string& ending,
                   std::string* text) {
  text->replace(text->size() - length, length, ending);
}

bool IsIn(char c, const char* set) {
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
  ReplaceAll("ism", "izem", &w);
  ReplaceAll("qu", "kw", &w);
  ReplaceAll("x", "ks", &w);
  if (w.size() <= 3) return w != input_;
  if (Contains(w, "able") &&
      (EndsWith(w, "able") || Contains(w, "table") ||
       Contains(w, "ableness") || Contains(w, "able-"))) {
    ReplaceAll("able", "abel", &w);
  }
  if (Contains(w, "ate")) {
    if (EndsWith(w, "ate")) ReplaceEnding(3, "aet", &w);
    ReplaceAll("hate-", "haet-", &w);
    ReplaceAll("hatef", "haetf", &w);
    ReplaceAll("batem", "baetm", &w);
    if (w.size() > 4 && EndsWith(w, "ates")) ReplaceEnding(4, "aets", &w);
    if (w.size() > 5 && EndsWith(w, "ately")) ReplaceEnding(5, "aetly", &w);
  }
  return w != input_;
}

}  // namespace lyrra
}  // namespace speech
