// Tokenizes a markup Sentence parsed from the input, and the raw input as
// the text of one Say, through TokenizerBrisk.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/tree_map.h"
#include "engine/phonology/lexicon/combined_lexicon.h"
#include "engine/text_normalizer/tokenizer/tokenizer_brisk.h"

namespace speech {
namespace lyrra {
namespace {

// The first seed holds one Say each of text with voice modification and an alternative, words,
// telephone, date text, decimal and pause; the second holds extreme zero counts and 500 Says with
// contours; the third is raw text with non-UTF-8 bytes.
std::vector<std::string> MakeSeeds() {
  std::vector<std::string> seeds;
  markup::Sentence sentence;
  markup::Say* say = sentence.add_say();
  say->set_text("It\xe2\x80\x99s 3.5 kg, 'tis!");
  say->mutable_voicemod()->set_f0_scale(1.5f);
  say->mutable_voicemod()->add_f0_target()->set_t(0.5f);
  say->mutable_alternative()->set_key(2);
  sentence.add_say()->set_words("a  b c");
  sentence.add_say()->mutable_telephone()->add_part()->set_number(555);
  sentence.add_say()->mutable_date()->set_text("3 May 2010");
  sentence.add_say()->mutable_decimal()->set_number(12);
  sentence.add_say()->set_pause(0.5f);
  // SerializePartialAsString skips protobuf's required-field check, so a seed may lack fields a
  // full parse would demand.
  seeds.push_back(sentence.SerializePartialAsString());
  // Counts of leading zeros far beyond any number's digits, and a contour
  // on each of many Says.
  markup::Sentence large;
  markup::LeadingZeroInt* part =
      large.add_say()->mutable_telephone()->add_part();
  part->set_zeros(0xffffffff);
  large.add_say()->mutable_money()->mutable_minor()->set_zeros(0xffffffff);
  for (int i = 0; i < 500; ++i) {
    say = large.add_say();
    say->set_text("a");
    say->mutable_voicemod()->add_f0_target()->set_v(100);
  }
  seeds.push_back(large.SerializePartialAsString());
  // Not built as a Sentence: it exercises the path below that tokenizes the input bytes as a Say's
  // text.
  seeds.push_back("plain text \xff\xfe 12");
  return seeds;
}

const TreeMap& Params() {
  // Built once and never freed, so every input shares the same parsed definitions.
  static TreeMap* params = [] {
    TreeMap* tree = new TreeMap;
    // The apostrophe entry's chars are replaced through the escape named "apostrophe" with "'",
    // while "ab" has no escape name, so each "a" is replaced by the two characters "ab"
    // themselves.
    TreeMap::ParseDefinition(
        "text_norm.encoding \"C.UTF-8\" ; "
        "text_norm.tokenizer.utf8.apostrophe.chars \"\xe2\x80\x99\" ; "
        "text_norm.tokenizer.utf8.ab.chars \"a\" ; "
        "text_norm.escape.special_sequences { \"apostrophe\" } ; "
        "text_norm.escape.special_chars { \"'\" } ;",
        tree, nullptr);
    return tree;
  }();
  return *params;
}

// A fresh tokenizer per call keeps no state between inputs; Setup runs before Tokenize so the
// encoding and replacement params are in force.
void Tokenize(const markup::Sentence& sentence) {
  TokenizerBrisk tokenizer;
  tokenizer.Setup(&Params());
  tokenizer.Tokenize(&sentence);
  CombinedLexicon lexicon;
  // The user lexicon entries of the same sentence go into a throwaway lexicon.
  tokenizer.AddUserLexiconEntries(&sentence, &lexicon);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  speech::lyrra::markup::Sentence sentence;
  // Only input that parses as a Sentence is tokenized as markup; every input, parsed or not, is
  // then also tokenized as raw text.
  if (sentence.ParsePartialFromArray(data, static_cast<int>(size))) {
    speech::lyrra::Tokenize(sentence);
  }
  speech::lyrra::markup::Sentence text;
  text.add_say()->set_text(
      std::string(reinterpret_cast<const char*>(data), size));
  speech::lyrra::Tokenize(text);
  return 0;
}
