// The second-generation lexicon interface: a read-only store of words that
// answers by word id and by spelling with LexicalWord copies.

#ifndef GEN2_PHONOLOGY_LEXICON_LEXICON_RS2_H_
#define GEN2_PHONOLOGY_LEXICON_LEXICON_RS2_H_

#include <string>
#include <vector>

#include "gen2/phonology/word/lexical_word.h"

namespace speech {
namespace lyrra {

class LexiconRS2 {
 public:
  // The implementation and file form a lexicon is, as the header block of
  // its file names it (ReadLexiconHeader).
  enum Type {
    kFlexible = 0,    // text form of the lexicon schema
    kCompressed = 1,  // "Format 05"
    kBinary = 2,      // "Format 06"
    kUndetermined = 3,
  };

  LexiconRS2() = default;
  LexiconRS2(const LexiconRS2&) = delete;
  LexiconRS2& operator=(const LexiconRS2&) = delete;
  virtual ~LexiconRS2() = default;

  // Copies the word with this id into *word; false when there is none.
  virtual bool LookupWordId(const std::string& id, LexicalWord* word) = 0;
  // Copies every word with this spelling into *words, in the lexicon's
  // order; false when there is none.
  virtual bool LookupSpelling(const std::string& spelling,
                              std::vector<LexicalWord>* words) = 0;
  virtual bool HasWordId(const std::string& id) = 0;
  virtual bool HasSpelling(const std::string& spelling) = 0;
  // The number of words, or -1 where the implementation cannot count them.
  virtual int NumWords() = 0;

  int type() const { return type_; }

 protected:
  int type_ = kUndetermined;
};

}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_PHONOLOGY_LEXICON_LEXICON_RS2_H_
