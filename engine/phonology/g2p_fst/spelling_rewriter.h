// SpellingRewriter: rewrites an English spelling towards its sound before
// letter-to-sound decoding, by a fixed list of byte rules: a silent final
// "e" moves before the consonant it lengthens ("hate" -> "haet", "hates"
// -> "haets"), and "ism", "qu", "x", "able" and "ate" get spellings that
// decode as they sound ("realizem", "kween", "boks", "tabelt", "laetly").
//
//   SpellingRewriter rewriter;
//   if (rewriter.Rewrite("hateful")) use(rewriter.rewritten());  // "haetful"

#ifndef ENGINE_PHONOLOGY_G2P_FST_SPELLING_REWRITER_H_
#define ENGINE_PHONOLOGY_G2P_FST_SPELLING_REWRITER_H_

#include <string>

namespace speech {
namespace lyrra {

class SpellingRewriter {
 public:
  // Rewrites `word`; true when the rewritten word differs from it.
  bool Rewrite(const std::string& word);

  // The result of the last Rewrite (the word itself when no rule fired).
  const std::string& rewritten() const { return rewritten_; }

 private:
  std::string input_;
  std::string rewritten_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_PHONOLOGY_G2P_FST_SPELLING_REWRITER_H_
