/*
 * Builds an indexed CombinedLexicon from TestWord values for tests, one entry per word in order.
 * Pronunciation variants get IDs "<variant_code>.<i>" and spellings "<i>" by position; the
 * spelling and word-ID indexes are built last, after every entry, so lookups work on return.
 * MakeWordListLexicon is shorthand that spells each ID as itself with one shared pronunciation.
 */
#include "engine/phonology/lexicon/testing/test_lexicon.h"

#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {

std::unique_ptr<CombinedLexicon> MakeCombinedLexicon(
    const std::vector<TestWord>& words, const std::string& variant_code) {
  auto lexicon = std::make_unique<CombinedLexicon>();
  lexicon->GetProto()->set_header("CombinedLexicon");
  for (const TestWord& word : words) {
    LexiconProto::Entry* entry = lexicon->AddNewEntry();
    entry->set_id(word.id);
    entry->set_c(word.comment);
    // Left unset for UNSPECIFIED, so such entries carry no syntax field.
    if (word.syntax != LexiconProto::Entry::UNSPECIFIED) {
      entry->set_syn(word.syntax);
    }
    for (size_t i = 0; i < word.pronunciations.size(); ++i) {
      LexiconProto::Pronunciation* variant = entry->add_p();
      // E.g. the second variant with the default code gets "en-US.1".
      variant->set_id(variant_code + "." + IntToString(static_cast<int>(i)));
      variant->set_v(word.pronunciations[i]);
    }
    for (size_t i = 0; i < word.spellings.size(); ++i) {
      LexiconProto::Spelling* spelling = entry->add_s();
      spelling->set_id(IntToString(static_cast<int>(i)));
      spelling->set_v(word.spellings[i]);
    }
  }
  lexicon->MakeSpellingIndex();
  lexicon->MakeWordIdIndex();
  return lexicon;
}

std::unique_ptr<CombinedLexicon> MakeWordListLexicon(
    const std::vector<std::string>& word_ids,
    const std::string& pronunciation) {
  std::vector<TestWord> words;
  for (const std::string& id : word_ids) {
    words.emplace_back(id, std::vector<std::string>{pronunciation},
                       std::vector<std::string>{id});
  }
  // Uses the default variant code "en-US".
  return MakeCombinedLexicon(words);
}

}  // namespace lyrra
}  // namespace speech
