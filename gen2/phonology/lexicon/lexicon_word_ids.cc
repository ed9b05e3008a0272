/*
 * Classifies a word, or a token by its lower-cased name, by how many lexicon words share its
 * spelling. It uses one spelling lookup and counts the results.
 */
#include "gen2/phonology/lexicon/lexicon_word_ids.h"

#include <vector>

namespace speech {
namespace lyrra {

void AssignUniqueLexiconWordId(LexiconRS2* lexicon, Word* word) {
  std::vector<LexicalWord> found;
  // The return value is not checked. `found` starts empty, so only the number of words the lookup
  // puts into it decides the type.
  lexicon->LookupSpelling(word->spelling(), &found);
  if (found.size() == 1) {
    word->set_type(Word::WORD);
    word->set_id(found[0].id());
  } else {
    // No id is written here, so a homograph or unknown word keeps whatever id it had.
    word->set_type(found.empty() ? Word::EXL : Word::HOMOGRAPH);
  }
}

void AssignUniqueLexiconTokenId(LexiconRS2* lexicon,
                                const Utf8CaseConverter& converter,
                                Token* token) {
  // The spelling is overwritten from the name before the lookup, so any earlier spelling of the
  // token plays no part.
  token->set_spelling(converter.ToLower(token->name()));
  std::vector<LexicalWord> found;
  lexicon->LookupSpelling(token->spelling(), &found);
  if (found.size() == 1) {
    token->set_type(Token::WORD);
    token->set_wordid(found[0].id());
  } else {
    token->set_type(found.empty() ? Token::EXL : Token::HOMOGRAPH);
  }
}

}  // namespace lyrra
}  // namespace speech
