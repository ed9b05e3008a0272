/*
 * Builds the protos that tests need: a small English-style phonology, lexicon entries in proto
 * form, a fixed example lexicon and seeded random entries. TestPhonologyDefinitions,
 * TestLegalVowels and AddRandomEntries all draw on the same vowel and consonant tables. Entries
 * written with those names plus a stress digit from 0 to 2 therefore use phones the test phonology
 * knows. Describe flattens a built word into one line that tests can compare.
 */
#include "gen2/phonology/lexicon/testing/test_lexicons.h"

#include <random>

namespace speech {
namespace lyrra {
namespace {

// These four vowels and the eleven consonants below make up every phone of the test phonology
// apart from the "x" consonants.
const char* const kTestVowels[] = {"ae", "aa", "iy", "ax"};
const char* const kTestConsonants[] = {"p", "b", "t", "d", "k", "g",
                                       "l", "r", "s", "m", "n"};

}  // namespace

PhonologyDefinitions TestPhonologyDefinitions(int extra_consonants) {
  PhonologyDefinitions definitions;
  definitions.set_language("en");
  definitions.set_region("US");
  std::string vowels;
  for (const char* vowel : kTestVowels) {
    PhonemeDefinition* phoneme = definitions.add_phoneme_def();
    phoneme->set_name(vowel);
    phoneme->set_vowel(true);
    // Builds "ae aa iy ax" for the stress definitions below.
    vowels += vowels.empty() ? vowel : std::string(" ") + vowel;
  }
  for (const char* consonant : kTestConsonants) {
    definitions.add_phoneme_def()->set_name(consonant);
  }
  // Extra consonants are named "x0", "x1" and so on, so tests can grow the symbol count. Each one
  // adds one mapping symbol.
  for (int i = 0; i < extra_consonants; ++i) {
    definitions.add_phoneme_def()->set_name("x" + std::to_string(i));
  }
  // Every vowel gets all three levels. Phonology::Setup therefore finds each vowel phoneme in a
  // stress definition and derives 12 stressed vowels.
  for (int stress = 0; stress <= 2; ++stress) {
    StressDefinition* definition = definitions.add_stress_def();
    definition->set_stress(stress);
    definition->set_vowels(vowels);
  }
  return definitions;
}

std::string TestLegalVowels() {
  std::string vowels;
  for (const char* vowel : kTestVowels) {
    // Vowel-major order: "ae0 ae1 ae2 aa0 ..." for 12 names in all.
    for (int stress = 0; stress <= 2; ++stress) {
      if (!vowels.empty()) vowels += " ";
      vowels += vowel + std::to_string(stress);
    }
  }
  return vowels;
}

LexiconProto_Entry TestEntry(const std::string& id,
                             const std::vector<std::string>& prons,
                             const std::vector<std::string>& spellings,
                             int syntax) {
  LexiconProto_Entry entry;
  entry.set_id(id);
  for (size_t i = 0; i < prons.size(); ++i) {
    LexiconProto_Pronunciation* pron = entry.add_p();
    // The i-th pronunciation gets id "en-US.i", which matches the locale "en-US" that
    // Phonology::Setup derives from this language and region.
    pron->set_id("en-US." + std::to_string(i));
    pron->set_v(prons[i]);
  }
  for (size_t i = 0; i < spellings.size(); ++i) {
    LexiconProto_Spelling* spelling = entry.add_s();
    spelling->set_id("en." + std::to_string(i));
    spelling->set_v(spellings[i]);
  }
  entry.set_c("");
  // The int is cast straight to the enum. Callers here pass classes 0 to 10.
  entry.set_syn(static_cast<LexiconProto_Entry_Syntax>(syntax));
  return entry;
}

LexiconProto ExampleLexicon() {
  LexiconProto proto;
  proto.set_header("CombinedLexicon");
  proto.set_legal_vowels(TestLegalVowels());
  *proto.add_w() = TestEntry("cat", {"k ae1 t"}, {"cat"});
  *proto.add_w() = TestEntry("kat", {"k ae1 t"}, {"kat"});
  *proto.add_w() = TestEntry("bed", {"b ae1 d", "b aa1 d"}, {"bed"}, 2);
  *proto.add_w() = TestEntry("lead_v", {"l iy1 d"}, {"lead"}, 2);
  *proto.add_w() = TestEntry("lead_n", {"l ae1 d"}, {"lead"});
  // i % 6 cycles through p b t d k g twice, so the 12 "ab" words share six pronunciations.
  for (int i = 0; i < 12; ++i) {
    *proto.add_w() = TestEntry(
        "ab_" + std::to_string(i),
        {std::string("ae1 b . ") + kTestConsonants[i % 6] + " ax0"}, {"ab"});
  }
  *proto.add_w() = TestEntry("ab1_word", {"ae1 b . m iy0"}, {"ab1"});
  *proto.add_w() = TestEntry("one", {"m ax1 n"}, {"one", "an"});
  *proto.add_w() = TestEntry("wind_n", {"s ax1 n d"}, {"wind"});
  *proto.add_w() = TestEntry("wind_v", {"k ae1 t"}, {"wind"});
  return proto;
}

std::set<std::string> ExampleFixedIds() {
  std::set<std::string> fixed = {"lead_n", "lead_v", "wind_n"};
  // Adds ab_0 to ab_11, which with the three named ids gives 15 ids.
  for (int i = 0; i < 12; ++i) fixed.insert("ab_" + std::to_string(i));
  return fixed;
}

std::string Describe(const LexicalWord& word) {
  std::string text;
  for (const auto& pron : word.pronunciations()) {
    if (!text.empty()) text += " | ";
    text += pron.second.ToString();
  }
  return text + " #" + std::to_string(word.syn());
}

void AddRandomEntries(uint32_t seed, int count, LexiconProto* proto) {
  // std::mt19937 produces the same sequence for a given seed on every standard implementation.
  std::mt19937 random(seed);
  // Modulo reduction, so pick(n) returns 0 to n - 1.
  auto pick = [&random](int n) {
    return static_cast<int>(random() % static_cast<uint32_t>(n));
  };
  // An onset consonant, a vowel with stress 0 to 2, and a coda consonant half the time, for
  // example "k ae1" or "k ae1 t".
  auto syllable = [&]() {
    std::string text = kTestConsonants[pick(11)];
    text += std::string(" ") + kTestVowels[pick(4)] + std::to_string(pick(3));
    if (pick(2) == 0) text += std::string(" ") + kTestConsonants[pick(11)];
    return text;
  };
  auto pronunciation = [&]() {
    std::string text = syllable();
    // Adds 0 to 2 more syllables, each after " . ", so a pronunciation has 1 to 3 syllables.
    for (int n = pick(3); n > 0; --n) text += " . " + syllable();
    return text;
  };
  for (int i = 0; i < count; ++i) {
    std::string spelling;
    // 2 + pick(6) gives 2 to 7 lowercase letters.
    for (int n = 2 + pick(6); n > 0; --n) {
      spelling += static_cast<char>('a' + pick(26));
    }
    std::vector<std::string> prons = {pronunciation()};
    // One entry in four gets a second pronunciation.
    if (pick(4) == 0) prons.push_back(pronunciation());
    // One entry in three draws a class from 0 to 10; the rest get 0.
    const int syntax = pick(3) == 0 ? pick(11) : 0;
    *proto->add_w() =
        TestEntry("w" + std::to_string(i), prons, {spelling}, syntax);
  }
}

}  // namespace lyrra
}  // namespace speech
