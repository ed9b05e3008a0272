// Phonologies and lexicon entries for tests, fuzz seeds and benchmarks of
// the compiled lexicons.
//
//   Phonology phonology;
//   ASSERT_TRUE(phonology.Setup(TestPhonologyDefinitions()));
//   LexiconProto proto;
//   *proto.add_w() = TestEntry("cat", {"k ae1 t"}, {"cat"});
//   AddRandomEntries(7, 1000, &proto);

#ifndef GEN2_PHONOLOGY_LEXICON_TESTING_TEST_LEXICONS_H_
#define GEN2_PHONOLOGY_LEXICON_TESTING_TEST_LEXICONS_H_

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "gen2/phonology/word/lexical_word.h"
#include "speech/lyrra/public/combined_lexicon.pb.h"
#include "speech/lyrra2/phonology/phonotactics/phonology_defs.pb.h"

namespace speech {
namespace lyrra {

// Language "en", region "US"; vowels ae aa iy ax with stress levels 0, 1
// and 2; consonants p b t d k g l r s m n and `extra_consonants` more
// named "x0", "x1", ... The coder's symbols number 26 + extra_consonants.
PhonologyDefinitions TestPhonologyDefinitions(int extra_consonants = 0);

// The stressed vowels of that phonology, as a lexicon's legal_vowels.
std::string TestLegalVowels();

// An entry with pronunciation ids "en-US.<i>" and spelling ids "en.<i>".
LexiconProto_Entry TestEntry(const std::string& id,
                             const std::vector<std::string>& prons,
                             const std::vector<std::string>& spellings,
                             int syntax = 0);

// A small lexicon over that phonology with 13 distinct records: "cat",
// "kat" and "wind_v" sound alike; "bed" has two pronunciations and class
// 2; "lead" and "wind" have two words each; "ab" has 12 words ("ab_0" ...
// "ab_11", six records) and "ab1" one; "one" is spelt "one" and "an".
LexiconProto ExampleLexicon();
// The ids a compressed example keeps: the "lead" and "ab" words and
// "wind_n", the first but not the second word of "wind".
std::set<std::string> ExampleFixedIds();

// The word's pronunciations in id order joined by " | ", then " #" and
// its syntax class: what a compiled lexicon keeps of a word.
std::string Describe(const LexicalWord& word);

// Adds `count` entries "w<n>" made from the seed over the phonology of
// TestPhonologyDefinitions: spellings of 2 to 7 letters (short ones are
// often shared), one or two pronunciations, some syntax classes.
void AddRandomEntries(uint32_t seed, int count, LexiconProto* proto);

}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_PHONOLOGY_LEXICON_TESTING_TEST_LEXICONS_H_
