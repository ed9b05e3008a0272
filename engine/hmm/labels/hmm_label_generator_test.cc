/*
 * Checks HmmLabelGenerator::Generate and CheckParams by building an utterance of specification
 * items from (name, mf entries) pairs and a parameter map with fixed feature codes. Each test runs
 * the generator and compares every item's "hmm_label", or "-" where none was stored. The expected
 * strings show the three-phone and five-phone parts, the phone-mode and diphone-mode neighbour
 * names, and the sorted, sanitized feature pieces.
 */
#include "engine/hmm/labels/hmm_label_generator.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;

// One specification item per (name, mf entries).
typedef std::vector<std::pair<std::string, std::string>> Features;
// Every item's mf map also holds "phon_pos" "1", and none of the expected labels carries a piece
// for it.
std::unique_ptr<LinguisticUtterance> Utterance(
    const std::vector<std::pair<std::string, Features>>& segments) {
  auto utterance = std::make_unique<LinguisticUtterance>();
  for (const auto& segment : segments) {
    LinguisticItem* item = utterance->specification_stream()->AppendNew();
    item->features().SetString("name", segment.first);
    TreeMap* mf = item->features().AddFeats("mf");
    mf->SetString("phon_pos", "1");
    for (const auto& feature : segment.second) {
      mf->SetString(feature.first, feature.second);
    }
  }
  return utterance;
}

// Codes S, P and N back the stress, pos and name pieces. "class" maps to "phone_defs", and the
// expected labels show no piece for a feature with that code.
std::unique_ptr<TreeMap> Params(bool diphone, bool quinphone) {
  auto params = std::make_unique<TreeMap>();
  TreeMap* codes = params->AddFeats("hts_features");
  codes->SetString("stress", "S");
  codes->SetString("pos", "P");
  codes->SetString("name", "N");
  codes->SetString("class", "phone_defs");
  params->SetString("unit_type", diphone ? "diphone" : "phone");
  if (quinphone) params->Set("hmm_quinphone_context", Val::NewBool(true));
  return params;
}

// Unlabelled items read "-", so a test can see where a failing run stopped.
std::vector<std::string> Labels(const LinguisticUtterance& utterance) {
  std::vector<std::string> labels;
  for (const LinguisticItem* item = utterance.specification_stream()->head();
       item != nullptr; item = item->next()) {
    labels.push_back(item->features().Contains("hmm_label")
                         ? item->features().Get("hmm_label")->GetString()
                         : "-");
  }
  return labels;
}

TEST(HmmLabelGeneratorTest, SingleSilence) {
  auto utt = Utterance({{"sil", {}}});
  ASSERT_TRUE(HmmLabelGenerator::Generate(*Params(false, false), utt.get()));
  EXPECT_THAT(Labels(*utt), ElementsAre("^sil-sil+sil="));
  // A second run on the same utterance replaces the stored label, and an utterance with no
  // segments is no error.
  ASSERT_TRUE(HmmLabelGenerator::Generate(*Params(false, true), utt.get()));
  EXPECT_THAT(Labels(*utt), ElementsAre("<sil^sil-sil+sil=sil>"));
  LinguisticUtterance empty;
  EXPECT_TRUE(HmmLabelGenerator::Generate(*Params(false, true), &empty));
}

TEST(HmmLabelGeneratorTest, PhoneModeNeighbours) {
  auto utt = Utterance({{"a", {}}, {"b-x", {}}, {"c", {}}, {"d-y", {}}});
  ASSERT_TRUE(HmmLabelGenerator::Generate(*Params(false, true), utt.get()));
  // P2 is cut at '-', N2 is the whole name.
  EXPECT_THAT(Labels(*utt),
              ElementsAre("<sil^sil-a+b-x=c>", "<sil^a-b-x+c=d-y>",
                          "<a^b-x-c+d-y=sil>", "<b^c-d-y+sil=sil>"));
}

TEST(HmmLabelGeneratorTest, DiphoneModeNeighbours) {
  auto utt = Utterance({{"a-b", {}}, {"b-c", {}}, {"c", {}}, {"d-e", {}}});
  ASSERT_TRUE(HmmLabelGenerator::Generate(*Params(true, true), utt.get()));
  // In diphone mode the centre name has '-' turned into "__". Earlier neighbours take the text
  // before '-' and later ones the text after it, which is empty for a name without '-'. For
  // example, the first item's N1 comes from "b-c" as "c", and its N2 from "c" as nothing.
  EXPECT_THAT(Labels(*utt),
              ElementsAre("<sil^sil-a__b+c=>", "<sil^a-b__c+=e>",
                          "<a^b-c+e=sil>", "<b^c-d__e+sil=sil>"));
}

TEST(HmmLabelGeneratorTest, FeaturePiecesAndCodes) {
  auto utt = Utterance({{"a",
                         {{"syllable+prev+stress", "1"},
                          {"word+this+pos", "a-b#c'd*e?"},
                          {"segment+this+name", "a"},
                          {"segment+prev_prev+name", "x"},
                          {"phrase+next+class", "v"}}}});
  ASSERT_TRUE(HmmLabelGenerator::Generate(*Params(false, false), utt.get()));
  // Pieces follow the sorted mf keys. p2N comes from segment+prev_prev+name (the segment level
  // adds no letter), p1sS from syllable+prev+stress, and wP from word+this+pos ("this" adds no
  // prefix). phon_pos, the phone_defs-coded class and the this-context name give no piece.
  // "a-b#c'd*e?" is sanitized to "a_b|c~de".
  EXPECT_THAT(Labels(*utt),
              ElementsAre("^sil-a+sil=/p2N:x:/p1sS:1:/wP:a_b|c~de:"));
}

TEST(HmmLabelGeneratorTest, DiphoneHalves) {
  auto utt = Utterance({{"a-b",
                         {{"left+syllable+prev+stress", "1"},
                          {"joint+word+next+pos", "x-y"},
                          {"right+utterance+this+pos", "p-q"}}}});
  ASSERT_TRUE(HmmLabelGenerator::Generate(*Params(true, false), utt.get()));
  // A joint value "x-y" becomes "x__y", and the left half's code gets the trailing "0" (p1sS0). A
  // right piece has neither mark.
  EXPECT_THAT(Labels(*utt), ElementsAre("^sil-a__b+sil=/n1wP:x__y:/p1sS0:1:"
                                        "/uP:p_q:"));
}

TEST(HmmLabelGeneratorTest, Failures) {
  auto utt = Utterance({{"a", {}}, {"b", {{"word+this+unknown", "1"}}},
                        {"c", {}}});
  ScopedLogCapture log;
  TreeMap no_codes;
  no_codes.SetString("unit_type", "phone");
  EXPECT_FALSE(HmmLabelGenerator::Generate(no_codes, utt.get()));
  TreeMap no_unit;
  no_unit.AddFeats("hts_features");
  EXPECT_FALSE(HmmLabelGenerator::Generate(no_unit, utt.get()));
  // Missing parameters fail before any segment is labelled.
  EXPECT_THAT(Labels(*utt), ElementsAre("-", "-", "-"));
  EXPECT_FALSE(HmmLabelGenerator::Generate(*Params(false, false), utt.get()));
  // With good parameters the first segment is labelled, but the unknown feature of the second
  // stops the run, so the third stays unlabelled too.
  EXPECT_THAT(Labels(*utt), ElementsAre("^sil-a+b=", "-", "-"));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(::testing::HasSubstr("hts_features is missing"),
                          ::testing::HasSubstr("unit_type is missing"),
                          ::testing::HasSubstr("No HMM mapping defined for "
                                               "feature \"unknown\"")));
}

// Parameters of the wrong kind fail with one error instead of being read as
// the kind Generate expects.
TEST(HmmLabelGeneratorTest, ParametersOfTheWrongKind) {
  struct Case {
    const char* path;
    Val* (*value)();
    const char* message;
  };
  // A capture-free lambda stored as a function pointer gives each case a fresh value.
  const Case cases[] = {
      {"hts_features", [] { return Val::NewInt(1); },
       "hts_features is not a map"},
      {"unit_type", [] { return Val::NewInt(1); }, "unit_type is not a text"},
      {"unit_type", [] { return new Val(Val::FEATS, new TreeMap); },
       "unit_type is not a text"},
      {"hts_features.stress", [] { return Val::NewFloat(1.5f); },
       "hts_features.stress is not a text"},
  };
  auto utt = Utterance({{"a", {{"syllable+this+stress", "1"}}}});
  EXPECT_TRUE(HmmLabelGenerator::CheckParams(*Params(false, false)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::unique_ptr<TreeMap> params = Params(false, false);
    // Each case puts one value of the wrong kind into otherwise good parameters. CheckParams and
    // Generate must each log the case's message once, and Generate must leave the segment
    // unlabelled.
    ASSERT_TRUE(params->SetPath(c.path, c.value()));
    ScopedLogCapture log;
    EXPECT_FALSE(HmmLabelGenerator::CheckParams(*params));
    EXPECT_FALSE(HmmLabelGenerator::Generate(*params, utt.get()));
    EXPECT_THAT(Labels(*utt), ElementsAre("-"));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(::testing::HasSubstr(c.message),
                            ::testing::HasSubstr(c.message)));
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
