// Combined lexicons made from word lists, for tests of code that looks words
// up (normaliser, verbalisers, lexicon compiler).
//
//   std::unique_ptr<CombinedLexicon> lexicon = MakeCombinedLexicon({
//       {"cat", {"k a1 t"}, {"cat"}},
//       {"read_past", {"r e1 d"}, {"read"}},
//   });
//
// The lexicon is indexed (word IDs and spellings) and ready for lookups.

#ifndef ENGINE_PHONOLOGY_LEXICON_TESTING_TEST_LEXICON_H_
#define ENGINE_PHONOLOGY_LEXICON_TESTING_TEST_LEXICON_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/phonology/lexicon/combined_lexicon.h"

namespace speech {
namespace lyrra {

struct TestWord {
  TestWord(std::string id, std::vector<std::string> pronunciations,
           std::vector<std::string> spellings = {},
           LexiconProto::Entry::Syntax syntax = LexiconProto::Entry::UNSPECIFIED,
           std::string comment = "")
      : id(std::move(id)),
        pronunciations(std::move(pronunciations)),
        spellings(std::move(spellings)),
        syntax(syntax),
        comment(std::move(comment)) {}

  std::string id;
  // Variant i gets the ID "<variant_code>.<i>" (see MakeCombinedLexicon).
  std::vector<std::string> pronunciations;
  // Spelling i gets the ID "<i>".
  std::vector<std::string> spellings;
  LexiconProto::Entry::Syntax syntax;
  std::string comment;
};

// One entry per word, in order; variant IDs carry `variant_code`.
std::unique_ptr<CombinedLexicon> MakeCombinedLexicon(
    const std::vector<TestWord>& words,
    const std::string& variant_code = "en-US");

// One entry per word ID, spelt as the word ID, with the one pronunciation
// `pronunciation`.
std::unique_ptr<CombinedLexicon> MakeWordListLexicon(
    const std::vector<std::string>& word_ids,
    const std::string& pronunciation = "a1");

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_PHONOLOGY_LEXICON_TESTING_TEST_LEXICON_H_
