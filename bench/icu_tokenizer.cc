// The basic tokenizer over a 10 KB mixed UTF-8 text (words, contractions,
// accented letters, numbers, punctuation, blank and line runs) beside
// ICU's word break iterator walking the same bytes, in the same run. Ours
// also writes each token's features; ICU only reports boundaries and rule
// statuses. Set-up checks that both split the text into the same pieces
// of the same kinds (blanks aside).
//
//   build/<release>/bench/bench_icu_tokenizer

#include <benchmark/benchmark.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/common/core/tree_map.h"
#include "engine/common/core/val.h"
#include "engine/ling_arch/linguistic_utterance.h"
#include "engine/text_normalizer/tokenizer/tokenizer_basic.h"

namespace {

using namespace speech::lyrra;

constexpr int kTextSize = 10 * 1024;

// Pieces both tokenizers split alike: no decimals, no letters beside
// digits, no letters around a '.'.
std::string MakeText(int size) {
  static const char* const kWords[] = {
      "the",    "report", "said",   "that",   "prices", "would",  "rise",
      "again",  "before", "summer", "and",    "people", "called", "it's",
      "don't",  "they're", "café",  "naïve",  "Straße", "déjà",   "vu",
      "Ærø",    "Москва", "Αθήνα",  "well",   "known",  "year",   "of"};
  static const char* const kNumbers[] = {"3", "12", "2010", "555", "1234",
                                         "7"};
  static const char* const kPunctuation[] = {",", ".", "!", "?", ";", ":",
                                             "(", ")", "\"", "-", "/", "'"};
  static const char* const kBlanks[] = {" ", " ", " ", " ", "  ", "\n",
                                        "\n\n", "\t"};
  std::mt19937 rng(11);
  const auto pick = [&rng](const auto& table) {
    return table[rng() % (sizeof(table) / sizeof(table[0]))];
  };
  std::string text;
  while (static_cast<int>(text.size()) < size) {
    const unsigned kind = rng() % 10;
    if (kind < 6) {
      text += pick(kWords);
    } else if (kind < 8) {
      text += pick(kNumbers);
    } else {
      text += pick(kPunctuation);
    }
    // Punctuation may follow a piece directly; other pieces need a blank.
    if (kind < 8 && rng() % 4 == 0) text += pick(kPunctuation);
    text += pick(kBlanks);
  }
  return text;
}

struct Piece {
  std::string text;
  char kind;  // 'N' number, 'W' letters, 'P' other
};

// The pieces of our token stream.
std::vector<Piece> OurPieces(const LinguisticUtterance& utterance) {
  std::vector<Piece> pieces;
  for (const LinguisticItem* token = utterance.token_stream()->head();
       token != nullptr; token = token->next()) {
    const std::string& type = token->features().Get("type")->GetString();
    pieces.push_back({token->features().Get("name")->GetString(),
                      type == "NUM" ? 'N' : type == "WORD" ? 'W' : 'P'});
  }
  return pieces;
}

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t\n") == std::string::npos;
}

class IcuWords {
 public:
  IcuWords() {
    UErrorCode status = U_ZERO_ERROR;
    iterator_.reset(
        icu::BreakIterator::createWordInstance(icu::Locale::getUS(), status));
    if (U_FAILURE(status)) {
      fprintf(stderr, "no ICU word break iterator: %s\n", u_errorName(status));
      abort();
    }
  }

  // Calls `found`(start, end, rule status) for each segment of the UTF-8
  // `text`.
  template <typename Found>
  void Walk(const std::string& text, Found found) {
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(&utext_, text.data(),
                                  static_cast<int64_t>(text.size()), &status);
    iterator_->setText(utext, status);
    if (U_FAILURE(status)) abort();
    int32_t start = iterator_->first();
    for (int32_t end = iterator_->next(); end != icu::BreakIterator::DONE;
         start = end, end = iterator_->next()) {
      found(start, end, iterator_->getRuleStatus());
    }
  }

  ~IcuWords() { utext_close(&utext_); }

 private:
  std::unique_ptr<icu::BreakIterator> iterator_;
  UText utext_ = UTEXT_INITIALIZER;
};

std::vector<Piece> IcuPieces(IcuWords* icu, const std::string& text) {
  std::vector<Piece> pieces;
  icu->Walk(text, [&](int32_t start, int32_t end, int32_t status) {
    const std::string piece = text.substr(start, end - start);
    if (IsBlank(piece)) return;
    const char kind = status >= UBRK_WORD_NUMBER && status < UBRK_WORD_NUMBER_LIMIT
                          ? 'N'
                      : status >= UBRK_WORD_LETTER && status < UBRK_WORD_LETTER_LIMIT
                          ? 'W'
                          : 'P';
    pieces.push_back({piece, kind});
  });
  return pieces;
}

TokenizerBasic* Tokenizer() {
  static TokenizerBasic* tokenizer = [] {
    TreeMap params;
    params.SetPath("text_norm.encoding", Val::NewString("C.UTF-8"));
    TokenizerBasic* made = new TokenizerBasic;
    made->Setup(&params);
    return made;
  }();
  return tokenizer;
}

void CheckAgreement(const std::string& text) {
  LinguisticUtterance utterance;
  Tokenizer()->Tokenize(&utterance, text, false, "");
  const std::vector<Piece> ours = OurPieces(utterance);
  IcuWords icu;
  const std::vector<Piece> theirs = IcuPieces(&icu, text);
  for (size_t i = 0; i < ours.size() || i < theirs.size(); ++i) {
    if (i < ours.size() && i < theirs.size() &&
        ours[i].text == theirs[i].text && ours[i].kind == theirs[i].kind) {
      continue;
    }
    fprintf(stderr, "piece %zu: ours \"%s\" %c, ICU \"%s\" %c\n", i,
            i < ours.size() ? ours[i].text.c_str() : "",
            i < ours.size() ? ours[i].kind : '-',
            i < theirs.size() ? theirs[i].text.c_str() : "",
            i < theirs.size() ? theirs[i].kind : '-');
    abort();
  }
}

void BM_TokenizerBasic(benchmark::State& state) {
  const std::string text = MakeText(kTextSize);
  CheckAgreement(text);
  size_t tokens = 0;
  // Each iteration makes an empty utterance, tokenizes into it and frees
  // it with its tokens; all three are timed.
  for (auto _ : state) {
    std::unique_ptr<LinguisticUtterance> utterance(new LinguisticUtterance);
    tokens = Tokenizer()->Tokenize(utterance.get(), text, false, "");
    utterance.reset();
  }
  state.SetBytesProcessed(state.iterations() * text.size());
  state.counters["tokens"] = static_cast<double>(tokens);
}
BENCHMARK(BM_TokenizerBasic);

void BM_IcuWordBreak(benchmark::State& state) {
  const std::string text = MakeText(kTextSize);
  IcuWords icu;
  size_t words = 0;
  for (auto _ : state) {
    words = 0;
    icu.Walk(text, [&](int32_t, int32_t, int32_t status) {
      words += status != UBRK_WORD_NONE;
    });
    benchmark::DoNotOptimize(words);
  }
  state.SetBytesProcessed(state.iterations() * text.size());
  state.counters["words"] = static_cast<double>(words);
}
BENCHMARK(BM_IcuWordBreak);

}  // namespace
