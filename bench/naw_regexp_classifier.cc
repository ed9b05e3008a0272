// The regular-expression non-word classifier over texts of 1 to 4 KB with
// 15 classes of 3 patterns, beside re2 finding every match of the same 45
// patterns in the same text. Set-up checks that the classifier marks the
// tokens that the re2 matches, claimed class by class, give.
//
//   build/<release>/bench/bench_naw_regexp_classifier

#include <benchmark/benchmark.h>
#include <re2/re2.h>

#include <ctype.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/common/core/tree_map.h"
#include "engine/common/core/val.h"
#include "engine/synthesizer/synthesis_output.h"
#include "engine/text_normalizer/classify_naw/classify_naw_regexp.h"

namespace {

using namespace speech::lyrra;

// Defines 15 classes of 3 patterns each and writes them into the parameters of a ClassifyNAWRegexp
// module, builds deterministic text with an expression every eighth piece on average, splits it
// into tokens and loads them into a token stream. A re2 peer compiles the same 45 patterns with
// leftmost-longest matching, finds every match, and turns the matches into an expected class per
// token, giving earlier classes priority. CheckAgreement runs the classifier once and aborts at
// the first token whose semiotic_class differs. The classifier benchmark then times Process alone
// with manual timing, and BM_Re2FindAll times the peer's search alone.
struct ClassSpec {
  const char* id;
  std::vector<std::string> patterns;
  std::vector<std::string> groups;
};

// PeerClasses maps pattern index p to class p / 3, so every class must keep exactly three
// patterns, and this order is also the order in which classes claim tokens.
const std::vector<ClassSpec>& Classes() {
  static const std::vector<ClassSpec> classes = {
      {"date",
       {"([0-9][0-9]?)/([0-9][0-9]?)/([0-9][0-9][0-9][0-9])",
        "([0-9][0-9]?)-([0-9][0-9]?)-([0-9][0-9][0-9][0-9])",
        "([0-9][0-9][0-9][0-9])/([0-9][0-9]?)/([0-9][0-9]?)"},
       {"a", "b", "c"}},
      {"time",
       {"([0-9][0-9]?):([0-9][0-9])", "([0-9][0-9]?)h([0-9][0-9])",
        "([0-9][0-9]?)[.]([0-9][0-9])h"},
       {"hours", "minutes"}},
      {"money",
       {"[$]([0-9]+)[.]([0-9][0-9])", "([0-9]+)[.]([0-9][0-9]) USD",
        "EUR ([0-9]+),([0-9][0-9])"},
       {"major", "minor"}},
      {"telephone",
       {"([(][0-9]{3}[)] [0-9]{3}-[0-9]{4})", "([0-9]{3}-[0-9]{3}-[0-9]{4})",
        "([+][0-9]+ [0-9]+ [0-9]+)"},
       {"phone_number"}},
      {"percent",
       {"([0-9]+)%", "([0-9]+) percent", "([0-9]+) per cent"},
       {"number"}},
      {"measure",
       {"([0-9]+)(kg)", "([0-9]+) (km)", "([0-9]+)(cm|mm)"},
       {"number", "unit"}},
      {"ordinal",
       {"([0-9]*1)st", "([0-9]*2)nd", "([0-9]*[04-9])th"},
       {"number"}},
      {"roman",
       {"([IVX]+) century", "(?:King|Queen) ([IVX]+)",
        "(?:Chapter|Part) ([IVX]+)"},
       {"roman_numeral"}},
      {"decimal",
       {"([0-9]+)[.]([0-9]+)", "([0-9]+),([0-9]+) EUR", "[.]([0-9]+)()"},
       {"integer", "fraction"}},
      {"fraction",
       {"([0-9]+)/([0-9]+)", "([0-9]+) over ([0-9]+)",
        "([0-9]+) out of ([0-9]+)"},
       {"numerator", "denominator"}},
      {"range",
       {"[0-9]+(-)[0-9]+", "[0-9]+ (to) [0-9]+", "[0-9]+ (through) [0-9]+"},
       {"connector"}},
      {"url",
       {"(www[.][a-z]+[.](?:com|org))", "(https?://[a-z.]+)",
        "([a-z]+@[a-z]+[.]com)"},
       {"address"}},
      {"year",
       {"(1[89][0-9][0-9])", "(20[0-9][0-9])", "'([0-9][0-9])s"},
       {"year"}},
      {"cardinal",
       {"([0-9]+)", "(-[0-9]+)", "([0-9]+(?:,[0-9][0-9][0-9])+)"},
       {"number"}},
      {"lseq", {"[A-Z][A-Z]+", "[A-Z][.][A-Z][.]", "[A-Z]&[A-Z]"}, {}},
  };
  return classes;
}

void Configure(TreeMap* params) {
  std::vector<std::string> ids;
  for (const ClassSpec& spec : Classes()) {
    const std::string base = std::string("text_norm.class_regexp.") + spec.id;
    ids.push_back(spec.id);
    // Each class's patterns and group names go under its own id.
    params->SetPath(base + ".regexps", new Val(spec.patterns));
    params->SetPath(base + ".subexps", new Val(spec.groups));
  }
  // The ids list the classes in Classes() order.
  params->SetPath("text_norm.class_regexp.regexp_ids", new Val(ids));
  params->SetPath("language", Val::NewString("en-US"));
}

// Running text: words, with an expression of some class every eighth
// piece on average, joined by blanks up to `size` bytes.
std::string MakeText(int size) {
  static const char* const kWords[] = {
      "the",     "report",  "said",    "that",     "prices",  "would",
      "rise",    "again",   "before",  "summer",   "and",     "several",
      "people",  "called",  "meeting", "tomorrow", "morning", "while",
      "others",  "waited",  "outside", "building", "because", "of"};
  static const char* const kExpressions[] = {
      "12/05/2010", "7:45",  "$12.50",  "(555) 010-0123", "45%",
      "12kg",       "21st",  "King XIV", "3.14",          "3/4",
      "3-5",        "www.example.com",   "1999",          "42",
      "NASA",       "U.S.",  "EUR 3,50", "8 to 10"};
  // A fixed seed, so each size always gets the same text.
  std::mt19937 rng(7);
  std::string text;
  // Stops once the text reaches size, so it can run past size by up to one piece.
  while (static_cast<int>(text.size()) < size) {
    if (!text.empty()) text += ' ';
    // One piece in eight on average is an expression; the choice and the pick each draw from rng.
    text += rng() % 8 == 0
                ? kExpressions[rng() % (sizeof(kExpressions) /
                                        sizeof(kExpressions[0]))]
                : kWords[rng() % (sizeof(kWords) / sizeof(kWords[0]))];
  }
  return text;
}

struct TestToken {
  std::string name;
  std::string filler;
};

// Runs of letters, runs of digits and single other characters, each with
// the blanks after it, as the markup tokenizer splits them.
std::vector<TestToken> Split(const std::string& text) {
  std::vector<TestToken> tokens;
  size_t i = 0;
  // 1 for letters, 2 for digits, 3 for anything else.
  const auto kind = [](char c) {
    return isalpha(static_cast<unsigned char>(c))   ? 1
           : isdigit(static_cast<unsigned char>(c)) ? 2
                                                    : 3;
  };
  while (i < text.size()) {
    size_t end = i + 1;
    // Other characters stay single tokens, so "$12.50" splits into "$", "12", "." and "50".
    if (kind(text[i]) != 3) {
      while (end < text.size() && kind(text[end]) == kind(text[i])) ++end;
    }
    TestToken token{text.substr(i, end - i), ""};
    while (end < text.size() && text[end] == ' ') token.filler += text[end++];
    tokens.push_back(token);
    i = end;
  }
  return tokens;
}

std::unique_ptr<SynthesisOutput> MakeOutput(const std::vector<TestToken>& tokens) {
  std::unique_ptr<SynthesisOutput> output(new SynthesisOutput);
  output->utterance.reset(new LinguisticUtterance);
  for (const TestToken& token : tokens) {
    TreeMap& features = output->utterance->token_stream()->AppendNew()->features();
    features.SetString("name", token.name);
    if (!token.filler.empty()) features.SetString("trailing_filler", token.filler);
    // As the token classifier leaves them: words, punctuation, non-words.
    const unsigned char first = token.name[0];
    // The type comes from the first character, which always exists since Split never makes an
    // empty name; e.g. "(" becomes PUNCT.
    features.SetString("type", isalpha(first)   ? "WORD"
                               : isdigit(first) ? "NAW"
                                                : "PUNCT");
  }
  return output;
}

struct Peer {
  Peer() {
    re2::RE2::Options options;
    // Leftmost-longest matching, so at any start the longest alternative wins.
    options.set_longest_match(true);
    for (const ClassSpec& spec : Classes()) {
      for (const std::string& pattern : spec.patterns) {
        patterns.emplace_back(new re2::RE2(pattern, options));
        if (!patterns.back()->ok()) abort();
      }
    }
  }
  // Calls `found`(pattern index, start, end) for every match, class by
  // class, each pattern searched on from the end of its previous match.
  template <typename Found>
  void FindAll(const std::string& text, Found found) const {
    // Eight slots cover the whole match plus every group; no pattern here has more than three
    // groups.
    std::vector<re2::StringPiece> groups(8);
    for (size_t p = 0; p < patterns.size(); ++p) {
      const re2::RE2& re = *patterns[p];
      const int slots = re.NumberOfCapturingGroups() + 1;
      size_t at = 0;
      // Each search resumes at the end of the previous match, so the matches of one pattern never
      // overlap.
      while (at < text.size() &&
             re.Match(text, at, text.size(), re2::RE2::UNANCHORED,
                      groups.data(), slots)) {
        // The match's start offset, from its pointer into the text.
        const size_t start = groups[0].data() - text.data();
        at = start + groups[0].size();
        found(p, start, at);
      }
    }
  }
  std::vector<std::unique_ptr<re2::RE2>> patterns;
};

const Peer& ThePeer() {
  static const Peer* peer = new Peer;
  return *peer;
}

// The class of each token that the re2 matches give: a match on token
// bounds whose first token no earlier match took takes its tokens.
std::vector<std::string> PeerClasses(const std::string& text,
                                     const std::vector<TestToken>& tokens) {
  // by_start maps each token's start offset to its index, and ends holds where each token's name
  // ends, fillers excluded.
  std::unordered_map<size_t, size_t> by_start;
  std::vector<size_t> ends;
  size_t at = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    by_start[at] = i;
    at += tokens[i].name.size();
    ends.push_back(at);
    at += tokens[i].filler.size();
  }
  std::vector<std::string> classes(tokens.size());
  for (size_t i = 0; i < tokens.size(); ++i) {
    // Digit-led tokens default to "verbatim", which they keep unless a match claims them.
    if (isdigit(static_cast<unsigned char>(tokens[i].name[0]))) {
      classes[i] = "verbatim";
    }
  }
  std::vector<bool> claimed(tokens.size(), false);
  ThePeer().FindAll(text, [&](size_t p, size_t start, size_t end) {
    const auto first = by_start.find(start);
    // A match that does not start at a token's start is ignored.
    if (first == by_start.end()) return;
    size_t last = first->second;
    while (last < tokens.size() && ends[last] < end) ++last;
    // The match must end exactly where a token's name ends, e.g. "12kg" spans "12" and "kg" and
    // ends at the end of "kg".
    if (last == tokens.size() || ends[last] != end) return;
    // Patterns are searched class by class, so the earliest class to cover a token's first
    // position keeps it.
    if (claimed[first->second]) return;
    // Integer division by 3 maps the pattern back to its class.
    const std::string id = Classes()[p / 3].id;
    // The first token must be unclassified, verbatim, or already of this class.
    if (!classes[first->second].empty() &&
        classes[first->second] != "verbatim" && classes[first->second] != id) {
      return;
    }
    for (size_t i = first->second; i <= last; ++i) {
      classes[i] = id;
      claimed[i] = true;
    }
  });
  return classes;
}

ClassifyNAWRegexp* Module() {
  // Parameters and module are built once, never freed, and shared by the check and every timed
  // iteration.
  static TreeMap* params = [] {
    TreeMap* made = new TreeMap;
    Configure(made);
    return made;
  }();
  static ClassifyNAWRegexp* module = [] {
    ClassifyNAWRegexp* made = new ClassifyNAWRegexp(params, nullptr);
    if (!made->Setup()) abort();
    return made;
  }();
  return module;
}

void CheckAgreement(const std::string& text,
                    const std::vector<TestToken>& tokens) {
  std::unique_ptr<SynthesisOutput> output = MakeOutput(tokens);
  // Process must succeed, or the comparison would read unclassified tokens.
  if (!Module()->Process(output.get())) abort();
  const std::vector<std::string> expected = PeerClasses(text, tokens);
  size_t i = 0;
  for (const LinguisticItem* token = output->utterance->token_stream()->head();
       token != nullptr; token = token->next(), ++i) {
    const TreeMap& features = token->features();
    // A token with no semiotic_class reads as empty, which matches the peer's empty class for
    // tokens that are neither digit-led nor claimed.
    const std::string got = features.Contains("semiotic_class")
                                ? features.Get("semiotic_class")->GetString()
                                : "";
    // Prints the token index, its name and both classes, then aborts the run.
    if (got != expected[i]) {
      fprintf(stderr, "token %zu \"%s\": classifier %s, re2 %s\n", i,
              tokens[i].name.c_str(), got.c_str(), expected[i].c_str());
      abort();
    }
  }
}

void BM_ClassifyNAWRegexp(benchmark::State& state) {
  const std::string text = MakeText(static_cast<int>(state.range(0)));
  const std::vector<TestToken> tokens = Split(text);
  // Checked once per size before any timing.
  CheckAgreement(text, tokens);
  // Timed by hand: making and freeing the tokens is not the classifier's.
  for (auto _ : state) {
    // The token stream is rebuilt each iteration because Process writes into it; building it stays
    // outside the measured interval.
    std::unique_ptr<SynthesisOutput> output = MakeOutput(tokens);
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(Module()->Process(output.get()));
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  // Bytes per second refer to the generated text; tokens are reported as a separate counter.
  state.SetBytesProcessed(state.iterations() * text.size());
  state.SetComplexityN(state.range(0));
  state.counters["tokens"] = static_cast<double>(tokens.size());
}
// UseManualTime makes the reported times those from SetIterationTime, and Complexity fits them
// against range(0).
BENCHMARK(BM_ClassifyNAWRegexp)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->UseManualTime()
    ->Complexity(benchmark::oN);

void BM_Re2FindAll(benchmark::State& state) {
  const std::string text = MakeText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    size_t matches = 0;
    // The match count is consumed so the search is not optimized away.
    ThePeer().FindAll(text, [&](size_t, size_t, size_t) { ++matches; });
    benchmark::DoNotOptimize(matches);
  }
  state.SetBytesProcessed(state.iterations() * text.size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Re2FindAll)->Arg(1024)->Arg(2048)->Arg(4096)->Complexity(
    benchmark::oN);

}  // namespace
