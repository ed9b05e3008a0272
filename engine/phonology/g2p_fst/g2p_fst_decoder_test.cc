/*
 * Tests G2pFstDecoder against a small transducer built from weighted spelling-to-phone rules under
 * star closure, usually loaded as a const transducer from a memory resource. They cover
 * cheapest-path decoding, unknown graphemes skipped or refused, spellings with no path, constraint
 * composition, Korean jamo decomposition and respelled decoding. Log captures check that request
 * text appears only in debug lines. The load tests cover the accepted file types and each way a
 * load is refused, after which no phone table is exposed.
 */
#include "engine/phonology/g2p_fst/g2p_fst_decoder.h"

#include <sstream>
#include <string>
#include <vector>

#include <fst/arcsort.h>
#include <fst/closure.h>
#include <fst/const-fst.h>
#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/common/compat/compact_fst.h"
#include "engine/common/compat/grammar/testing/grammar_builder.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {
namespace {

using ::fst::StdArc;
using ::fst::StdVectorFst;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using compat::testing::FstBytes;
using compat::testing::Rule;
using compat::testing::SymbolRuleFst;

// Any sequence of the rules' spellings, the cheapest reading winning; "z"
// is a grapheme without a rule, and the three jamo spell the syllable U+D55C.
StdVectorFst LetterToSound(fst::SymbolTable* graphemes,
                           fst::SymbolTable* phonemes) {
  // Added first, "<eps>" takes ID 0, the epsilon label in both tables.
  graphemes->AddSymbol("<eps>");
  phonemes->AddSymbol("<eps>");
  // The third field is a weight, lower being cheaper: "c h" to tS at 0.5 beats c to k (1) then h,
  // so "chat" reads tS, while "hate" drops the e because the silent rule costs less than i: at
  // 0.5.
  const std::vector<Rule> rules = {
      {"c", "k", 1},  {"c h", "tS", 0.5}, {"h", "h"},  {"a", "{"},
      {"t", "t"},     {"e", "i:", 0.5},   {"e", ""},   {"a e", "eI"},
      {"\u1112", "h"},
      {"\u1161", "a"}, {"\u11ab", "n"},
  };
  StdVectorFst fst = SymbolRuleFst(rules, graphemes, phonemes);
  // Added after the rules, "z" has an ID but no arc, so spellings with it fail for lack of a path
  // rather than as unknown.
  graphemes->AddSymbol("z");
  fst::Closure(&fst, fst::CLOSURE_STAR);
  // Sorted on input labels so composition with the acceptor can look arcs up by grapheme.
  fst::ArcSort(&fst, fst::ILabelCompare<StdArc>());
  fst.SetInputSymbols(graphemes);
  fst.SetOutputSymbols(phonemes);
  return fst;
}

class G2pFstDecoderTest : public ::testing::Test {
 protected:
  // The tables are declared before fst_, so they are built first and LetterToSound can fill them.
  G2pFstDecoderTest()
      : graphemes_("graphemes"),
        phonemes_("phonemes"),
        fst_(LetterToSound(&graphemes_, &phonemes_)) {}

  // A decoder loaded with fst_ stored as a const transducer.
  std::unique_ptr<G2pFstDecoder> Loaded(const std::string& language = "") {
    // params lives only for this call; the decoder reads it only while being constructed.
    TreeMap params;
    if (!language.empty()) params.SetString("language", language);
    auto decoder = std::make_unique<G2pFstDecoder>(&params);
    // The resource is a local that goes away on return; the loaded decoder keeps working without
    // it.
    MemoryFileResource resource(FstBytes(fst::StdConstFst(fst_)), "g2p.fst");
    EXPECT_TRUE(decoder->LoadFst(&resource));
    return decoder;
  }

  fst::SymbolTable graphemes_;
  fst::SymbolTable phonemes_;
  StdVectorFst fst_;
};

TEST_F(G2pFstDecoderTest, DecodesAlongTheCheapestPath) {
  ScopedLogCapture log;
  const std::unique_ptr<G2pFstDecoder> decoder = Loaded();
  // Both counts include <eps>: ten phones are <eps>, k, tS, h, {, t, i:, eI, a and n.
  EXPECT_THAT(log.Texts(kLogLevelInfo),
              Contains(HasSubstr("g2p FST: 10 graphemes, 10 phonemes (with "
                                 "special symbols)")));
  const struct {
    const char* spelling;
    std::vector<std::string> phones;
  } cases[] = {
      {"chat", {"tS", "{", "t"}},
      {"cat", {"k", "{", "t"}},
      {"hate", {"h", "{", "t"}},  // the silent "e" is the cheaper reading
      {"", {}},
  };
  for (const auto& c : cases) {
    // The sentinel shows Decode appends to *phones rather than replacing them.
    std::vector<std::string> phones = {"before"};
    EXPECT_TRUE(decoder->Decode(c.spelling, false, &phones)) << c.spelling;
    phones.erase(phones.begin());
    EXPECT_EQ(c.phones, phones) << c.spelling;
  }
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  EXPECT_EQ(phonemes_.NumSymbols(), decoder->phoneme_symbols()->NumSymbols());
}

TEST_F(G2pFstDecoderTest, UnknownGraphemesAreSkippedOrRefused) {
  const std::unique_ptr<G2pFstDecoder> decoder = Loaded();
  std::vector<std::string> phones;
  EXPECT_TRUE(decoder->Decode("c#a!t", true, &phones));
  EXPECT_THAT(phones, ElementsAre("k", "{", "t"));
  phones.clear();
  // Every character skipped leaves an empty acceptor, which succeeds with no phones.
  EXPECT_TRUE(decoder->Decode("#!", true, &phones));
  EXPECT_THAT(phones, IsEmpty());
  ScopedLogCapture log(kLogLevelDebug);
  EXPECT_FALSE(decoder->Decode("c#t", false, &phones));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("spelling of 3 characters: Symbol at "
                                    "character 1 has negative ID (invalid) !"),
                          HasSubstr("fst_g2p: Failed to construct input "
                                    "acceptor for a spelling of 3 bytes")));
  EXPECT_THAT(log.Texts(kLogLevelDebug),
              ElementsAre(HasSubstr("spelling \"c#t\": Symbol \"#\" has "
                                    "negative ID (invalid) !"),
                          HasSubstr("fst_g2p: Failed to construct input "
                                    "acceptor for \"c#t\"")));
  // No line above debug level may carry the spelling itself.
  EXPECT_THAT(log.TextsAbove(kLogLevelDebug),
              Each(Not(HasSubstr("c#t"))));
}

TEST_F(G2pFstDecoderTest, SpellingWithoutAPathFails) {
  const std::unique_ptr<G2pFstDecoder> decoder = Loaded();
  std::vector<std::string> phones;
  ScopedLogCapture log(kLogLevelDebug);
  // "z" is a known grapheme, so the acceptor builds, but no rule reads it and the composition has
  // no path.
  EXPECT_FALSE(decoder->Decode("cz", false, &phones));
  EXPECT_THAT(phones, IsEmpty());
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("fst_g2p: No path for a spelling of 2 "
                                    "bytes")));
  EXPECT_THAT(log.Texts(kLogLevelDebug),
              ElementsAre(HasSubstr("fst_g2p: No path for \"cz\"")));
}

TEST_F(G2pFstDecoderTest, ConstraintTransducerFiltersThePhones) {
  const std::unique_ptr<G2pFstDecoder> decoder = Loaded();
  // Every phone but "k".
  std::vector<Rule> identity;
  for (const char* phone : {"tS", "h", "{", "t"}) {
    identity.push_back({phone, phone});
  }
  // A copy of the phone table, so the constraint's labels use the same IDs as the transducer's
  // outputs.
  fst::SymbolTable phones_copy(phonemes_);
  StdVectorFst constraint = SymbolRuleFst(identity, &phones_copy, &phones_copy);
  fst::Closure(&constraint, fst::CLOSURE_STAR);
  fst::ArcSort(&constraint, fst::ILabelCompare<StdArc>());
  std::vector<std::string> phones;
  EXPECT_TRUE(decoder->Decode("chat", false, &constraint, &phones));
  EXPECT_THAT(phones, ElementsAre("tS", "{", "t"));
  phones.clear();
  ScopedLogCapture log;
  // "cat" can only read c as k, which the constraint refuses, so no path remains.
  EXPECT_FALSE(decoder->Decode("cat", false, &constraint, &phones));
  EXPECT_THAT(phones, IsEmpty());
}

TEST_F(G2pFstDecoderTest, KoreanSpellingsAreDecomposedIntoJamo) {
  std::vector<std::string> phones;
  // The syllable splits into the three jamo of the rules, read as h, a, n, and "cat" passes
  // through unchanged.
  EXPECT_TRUE(Loaded("ko-KR")->Decode("\ud55c" "cat", false, &phones));
  EXPECT_THAT(phones, ElementsAre("h", "a", "n", "k", "{", "t"));
  ScopedLogCapture log;
  phones.clear();
  // Without "ko-KR" the syllable stays whole and is an unknown grapheme.
  EXPECT_FALSE(Loaded("en-US")->Decode("\ud55c", false, &phones));
  // Undecomposed, the syllable is one character (three as jamo).
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(HasSubstr("spelling of 1 characters: Symbol at "
                                 "character 0 has negative ID")));
}

TEST_F(G2pFstDecoderTest, RespelledDecoding) {
  const std::unique_ptr<G2pFstDecoder> decoder = Loaded();
  // The initial value is overwritten on success; the later failure must leave the new one.
  std::string pronunciation = "old";
  // "hate" is respelled "haet", which the rule of "ae" reads.
  EXPECT_TRUE(decoder->DecodeRespelledToString("hate", false, &pronunciation));
  EXPECT_EQ("h eI t", pronunciation);
  ScopedLogCapture log(kLogLevelDebug);
  // "z" has no rule, so decoding fails and the pronunciation from before stays.
  EXPECT_FALSE(decoder->DecodeRespelledToString("haz", false, &pronunciation));
  EXPECT_EQ("h eI t", pronunciation);
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(HasSubstr("fst_g2p: Failed to decode a spelling of 3 "
                                 "bytes")));
  EXPECT_THAT(log.Texts(kLogLevelDebug),
              Contains(HasSubstr("fst_g2p: Failed to decode \"haz\"")));
  EXPECT_THAT(log.TextsAbove(kLogLevelDebug), Each(Not(HasSubstr("haz"))));
}

TEST_F(G2pFstDecoderTest, ArcWithoutPhoneFails) {
  StdVectorFst fst = fst_;
  const int state = fst.AddState();
  // Output label 99 lies beyond the ten phone IDs, so the load succeeds but decoding "z" finds no
  // phone name.
  fst.AddArc(fst.Start(), StdArc(graphemes_.Find("z"), 99, 0, state));
  fst.SetFinal(state, 0);
  fst::ArcSort(&fst, fst::ILabelCompare<StdArc>());
  G2pFstDecoder decoder(nullptr);
  // Loaded from the vector type, with no resource name.
  MemoryFileResource resource(FstBytes(fst));
  ASSERT_TRUE(decoder.LoadFst(&resource));
  std::vector<std::string> phones;
  ScopedLogCapture log;
  EXPECT_FALSE(decoder.Decode("z", false, &phones));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("fst_g2p: Arc 99 has no corresponding "
                                    "output symbol")));
}

// The checked read accepts the library's vector and const types and the
// engine's compact ones, and refuses any other type before reading it.
TEST_F(G2pFstDecoderTest, LoadsTheAcceptedTypes) {
  const std::string accepted[] = {
      FstBytes(fst_),
      FstBytes(fst::StdConstFst(fst_)),
      FstBytes(fst::LowOrderShrunkArrayFst1124(fst_)),
  };
  for (const std::string& bytes : accepted) {
    G2pFstDecoder decoder(nullptr);
    MemoryFileResource resource(bytes);
    ASSERT_TRUE(decoder.LoadFst(&resource));
    std::vector<std::string> phones;
    EXPECT_TRUE(decoder.Decode("chat", false, &phones));
    EXPECT_THAT(phones, ElementsAre("tS", "{", "t"));
  }
  G2pFstDecoder decoder(nullptr);
  // A const transducer with 64-bit offsets is refused by its type name.
  MemoryFileResource resource(FstBytes(fst::ConstFst<StdArc, uint64_t>(fst_)));
  ScopedLogCapture log;
  EXPECT_FALSE(decoder.LoadFst(&resource));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("FST type \"const64\""),
                          HasSubstr("fst_g2p: FST not loaded from file.")));
}

// A compact transducer whose header claims the error property reports no
// states while its arcs still point at some; the load refuses it unwalked.
TEST_F(G2pFstDecoderTest, RefusesATransducerMarkedBroken) {
  std::istringstream in(FstBytes(fst::LowOrderShrunkArrayFst1124(fst_)));
  fst::FstHeader header;
  ASSERT_TRUE(header.Read(in, "g2p.fst"));
  // Only the header's properties change; the rest of the stream is copied after it unchanged.
  header.SetProperties(header.Properties() | fst::kError);
  std::ostringstream out;
  header.Write(out, "g2p.fst");
  out << in.rdbuf();
  G2pFstDecoder decoder(nullptr);
  MemoryFileResource resource(out.str());
  ScopedLogCapture log;
  EXPECT_FALSE(decoder.LoadFst(&resource));
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(HasSubstr("claims properties its data does not have")));
}

TEST_F(G2pFstDecoderTest, LoadNeedsBothSymbolTables) {
  StdVectorFst no_input = fst_;
  no_input.SetInputSymbols(nullptr);
  StdVectorFst no_output = fst_;
  no_output.SetOutputSymbols(nullptr);
  StdVectorFst negative_loop = fst_;
  // A loop on the start state that reads nothing (input 0) at weight -0.5 is the negative cycle
  // LoadFst refuses.
  negative_loop.AddArc(negative_loop.Start(),
                       StdArc(0, phonemes_.Find("t"), -0.5,
                              negative_loop.Start()));
  // The library asserts stored properties when it next computes them.
  StdVectorFst false_claim = fst_;
  // Claims the acceptor property although rules such as c to k have different input and output
  // labels.
  false_claim.SetProperties(fst::kAcceptor,
                            fst::kAcceptor | fst::kNotAcceptor);
  const struct {
    std::string bytes;
    const char* message;
  } cases[] = {
      {FstBytes(false_claim), "claims properties its data does not have"},
      {FstBytes(negative_loop),
       "fst_g2p: FST has a negative cycle that reads nothing."},
      {FstBytes(no_input), "fst_g2p: FST does not contain grapheme symbols."},
      {FstBytes(no_output), "fst_g2p: FST does not contain phoneme symbols."},
      {"garbage", "fst_g2p: FST not loaded from file."},
      {FstBytes(fst_).substr(0, FstBytes(fst_).size() - 30),
       "fst_g2p: FST not loaded from file."},
  };
  for (const auto& c : cases) {
    G2pFstDecoder decoder(nullptr);
    MemoryFileResource resource(c.bytes);
    ScopedLogCapture log;
    EXPECT_FALSE(decoder.LoadFst(&resource));
    EXPECT_THAT(log.Texts(kLogLevelError), Contains(HasSubstr(c.message)));
    // A refused load leaves no phone table.
    EXPECT_EQ(nullptr, decoder.phoneme_symbols());
  }
  ScopedLogCapture log;
  G2pFstDecoder decoder(nullptr);
  EXPECT_FALSE(decoder.LoadFile("/nonexistent/g2p.fst"));
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(HasSubstr("fst_g2p: Failed to open "
                                 "\"/nonexistent/g2p.fst\"")));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
