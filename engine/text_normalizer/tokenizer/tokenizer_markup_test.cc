#include "engine/text_normalizer/tokenizer/tokenizer_markup.h"

#include <chrono>
#include <string>

#include "engine/text_normalizer/tokenizer/tokenizer_brisk.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

TEST(TokenizerMarkupTest, UserLexiconEntriesAreAddedInLinearTime) {
  TokenizerBrisk tokenizer;
  // Seconds to add `count` entries, every fourth replacing the one before.
  auto seconds = [&](int count) {
    markup::Sentence sentence;
    for (int i = 0; i < count; ++i) {
      LexiconProto::Entry* entry = sentence.add_entry();
      entry->set_id("w" + std::to_string(i % 4 == 3 ? i - 1 : i));
      entry->set_c("");
      entry->add_p()->set_id("en-US.0");
      entry->mutable_p(0)->set_v(std::to_string(i));
    }
    CombinedLexicon lexicon;
    const auto start = std::chrono::steady_clock::now();
    tokenizer.AddUserLexiconEntries(&sentence, &lexicon);
    const std::chrono::duration<double> taken =
        std::chrono::steady_clock::now() - start;
    EXPECT_EQ(lexicon.NumEntries(), count / 4 * 3);
    EXPECT_EQ(lexicon.GetPronunciation("w" + std::to_string(count - 2), 0),
              std::to_string(count - 1));
    return taken.count();
  };
  // Eight times the entries take about eight times as long, not 64 (each
  // entry rebuilt the word-ID index).
  const double small = seconds(1000);
  EXPECT_LT(seconds(8000), 16 * small);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
