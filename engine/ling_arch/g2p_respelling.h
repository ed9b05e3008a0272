// G2pRespelling: the letter-to-sound decoder's record of the word it is
// decoding: the word, its respelled form (the text actually decoded) and
// how many respelling rules were applied.
//
// The decoder starts a word with SetWord, applies its rules to respelled()
// and calls CountRewrite once per rule applied.

#ifndef ENGINE_LING_ARCH_G2P_RESPELLING_H_
#define ENGINE_LING_ARCH_G2P_RESPELLING_H_

#include <cstdint>
#include <string>

namespace speech {
namespace lyrra {

class G2pRespelling {
 public:
  G2pRespelling() = default;

  // The word becomes `word` and its respelled form a copy of it; the word's
  // rewrite count restarts at 0.
  void SetWord(const std::string& word) {
    word_ = word;
    respelled_ = word;
    word_rewrites_ = 0;
  }
  // One rule applied to the current word.
  void CountRewrite() {
    ++word_rewrites_;
    ++total_rewrites_;
  }
  void ClearTotalRewrites() { total_rewrites_ = 0; }

  const std::string& word() const { return word_; }
  std::string& respelled() { return respelled_; }
  int32_t word_rewrites() const { return word_rewrites_; }
  int32_t total_rewrites() const { return total_rewrites_; }

 private:
  std::string word_;
  std::string respelled_;
  int32_t word_rewrites_ = 0;
  int32_t total_rewrites_ = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_LING_ARCH_G2P_RESPELLING_H_
