/*
 * Implements the test verbaliser's cardinal handler through the CARDINAL_NUMBER_NAME rule. It also
 * holds the grammar check, the factory's memory resources and the one-rule test archive.
 */
#include "engine/text_normalizer/verbalize/testing/test_verbalizer.h"

#include "engine/common/compat/grammar/testing/grammar_builder.h"
#include "engine/common/core/testing/memory_file_resource.h"

namespace speech {
namespace lyrra {

void TestVerbalizer::VerbalizeCardinal(LinguisticUtterance* utterance,
                                       LinguisticItem* token,
                                       bool /*full_one*/) {
  std::string digits, words;
  // A missing "integer" is logged by ParseString. A failed rewrite, as for any digits other than
  // "21" in the test archive, adds no words and logs nothing here.
  if (ParseString(token, "integer", &digits) &&
      grammar()->Rewrite("CARDINAL_NUMBER_NAME", digits, &words)) {
    AppendWords(utterance, token, words);
  }
}

bool TestVerbalizer::LoadGrammarRules() {
  return grammar()->HasRule("CARDINAL_NUMBER_NAME");
}

std::unique_ptr<FileResource> ArchiveFactory::NewResource() {
  // Each resource gets its own copy of the same bytes, whatever it is requested for.
  return std::unique_ptr<FileResource>(new MemoryFileResource(bytes_));
}

std::string TestCardinalArchive() {
  return compat::testing::WriteArchive({compat::testing::Entry(
      "CARDINAL_NUMBER_NAME",
      compat::testing::ByteRuleFst({{"21", "einund zwanzig"}}))});
}

}  // namespace lyrra
}  // namespace speech
