/*
 * Tests HmmQuestionGenerator end to end. Each test takes the parameter tree from Params, changes
 * it, runs the generator through Generated, and checks the question-set text, the question names
 * in adding order, the uniqueness flag and the logged messages. Params alone fails with "Empty
 * specification", so every passing test first adds a specification entry that selects which
 * context questions appear. The phone_mode flag picks between the P/N/C phone groups and the
 * diphone form, where the C group holds pairs such as C-a__sil.
 */
#include "engine/hmm/labels/hmm_question_generator.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

typedef std::vector<std::string> Texts;

// Precondition: `name` must be present, because the iterator from find is dereferenced without
// comparing it to end.
void Remove(TreeMap* map, const std::string& name) {
  const auto it = map->features().find(name);
  delete it->second;
  map->features().erase(it);
}

// Each call allocates a fresh Val holding the whole list and stores it under `name` in `map`.
void SetList(TreeMap* map, const std::string& name, const Texts& texts) {
  map->Set(name, new Val(texts));
}

// Phones a, b; classes vowel {a} and stop {b, c}; stress values 0 and 1.
std::unique_ptr<TreeMap> Params() {
  auto params = std::make_unique<TreeMap>();
  TreeMap* phones = params->AddFeats("phone_defs");
  SetList(phones, "all", {"a", "b"});
  SetList(phones, "vowel", {"a"});
  SetList(phones, "stop", {"b", "c"});
  TreeMap* features = params->AddFeats("features");
  // The generator writes the value "1-x" as "1_x" in both question names and patterns, as
  // PhoneModeText expects.
  SetList(features, "stress", {"0", "1-x"});
  // The empty value list gives no fixed values for count; NumericRanges shows that its range
  // questions come from the observed labels, or from a default span when there are none.
  SetList(features, "count", {});
  // "missing" is no phone_defs entry and is logged as an error in PhoneClasses without failing the
  // run; "none" collects the phones that belong to no listed class.
  SetList(features, "class", {"vowel", "none", "sil", "missing"});
  TreeMap* codes = params->AddFeats("hts_features");
  codes->SetString("stress", "S");
  codes->SetString("count", "C");
  // The code "phone_defs" marks class as phone-class-based; Failures shows that such features are
  // refused as joint diphone features.
  codes->SetString("class", "phone_defs");
  codes->SetString("name", "N");
  // Left empty here; see the "Empty specification" case in Failures.
  params->AddFeats("specification");
  return params;
}

// ok is Generate's return value, unique its out flag, text the saved bytes, and names the
// generated questions in adding order.
struct Result {
  bool ok = false;
  bool unique = false;
  std::string text;
  std::vector<std::string> names;
};

// `labels` stands for the observed labels from which numeric ranges are derived. When the callback
// returns false, SaveToBytes yields "<save failed>", as the Failures test expects.
Result Generated(const TreeMap& params, bool phone_mode,
           const std::set<std::string>& labels = {}) {
  HmmQuestionGenerator generator(&params, &labels, phone_mode);
  Result result;
  result.text = SaveToBytes([&](FileResource* out) {
    result.ok = generator.Generate(out, &result.unique);
    return result.ok;
  });
  // The names are read after Generate, so they include questions from a failed run.
  for (int i = 0; i < generator.questions().size(); ++i) {
    result.names.push_back(generator.questions().RawQuestion(i)->Name());
  }
  return result;
}

// One prev syllable entry gives three P/N/C groups over a, b and sil (sil is added though "all"
// lacks it), each closed by an empty line, then the stress questions with context p1sS.
TEST(HmmQuestionGeneratorTest, PhoneModeText) {
  auto params = Params();
  TreeMap* syllable = params->GetPath("specification")->GetFeats()->AddFeats(
      "syllable");
  SetList(syllable, "prev", {"stress", "name"});
  ScopedLogCapture log;
  const Result result = Generated(*params, true);
  ASSERT_TRUE(result.ok);
  EXPECT_TRUE(result.unique);
  EXPECT_EQ(result.text,
            "QS \"P-a\" { \"^a-*\" }\nQS \"P-b\" { \"^b-*\" }\n"
            "QS \"P-sil\" { \"^sil-*\" }\n\n"
            "QS \"N-a\" { \"*+a=*\" }\nQS \"N-b\" { \"*+b=*\" }\n"
            "QS \"N-sil\" { \"*+sil=*\" }\n\n"
            "QS \"C-a\" { \"*-a+*\" }\nQS \"C-b\" { \"*-b+*\" }\n"
            "QS \"C-sil\" { \"*-sil+*\" }\n\n"
            "QS \"prev+syllable+stress==0\" { \"*/p1sS:0:*\" }\n"
            "QS \"prev+syllable+stress==1_x\" { \"*/p1sS:1_x:*\" }\n\n");
}

// Phones from "all" in order: a, sil, the archiphoneme b#, and a repeated a. None of the expected
// names include b#.
TEST(HmmQuestionGeneratorTest, PhoneGroups) {
  auto params = Params();
  SetList(params->GetPath("phone_defs")->GetFeats(), "all",
          {"a", "sil", "b#", "a"});
  params->SetPath("phone_defs.archiphonemes.symbol", Val::NewString("#"));
  // Quinphone context adds the PP and NN groups and widens the P patterns, for example "*^a-*",
  // and the PP patterns, for example "<sil^*".
  params->Set("hmm_quinphone_context", Val::NewBool(true));
  params->GetPath("specification")->GetFeats()->SetString("stress", "Z");
  ScopedLogCapture log(kLogLevelInfo);
  const Result quinphone = Generated(*params, true);
  ASSERT_TRUE(quinphone.ok);
  EXPECT_THAT(quinphone.names,
              ElementsAre("P-a", "P-sil", "N-a", "N-sil", "C-a", "C-sil",
                          "PP-a", "PP-sil", "NN-a", "NN-sil", "stress==0",
                          "stress==1_x"));
  EXPECT_THAT(quinphone.text, HasSubstr("QS \"P-a\" { \"*^a-*\" }"));
  EXPECT_THAT(quinphone.text, HasSubstr("QS \"PP-sil\" { \"<sil^*\" }"));
  EXPECT_THAT(quinphone.text, HasSubstr("QS \"stress==0\" { \"*/Z:0:*\" }"));
  // The repeated "a" is refused once per group.
  EXPECT_THAT(log.Texts(kLogLevelInfo),
              Contains(HasSubstr("5 deleted questions")));

  // In diphone mode the C group crosses the kept phones with each other: a and sil give four
  // pairs.
  params->Set("hmm_quinphone_context", Val::NewBool(false));
  const Result diphone = Generated(*params, false);
  ASSERT_TRUE(diphone.ok);
  EXPECT_THAT(diphone.names,
              ElementsAre("P-a", "P-sil", "N-a", "N-sil", "C-a__a", "C-a__sil",
                          "C-sil__a", "C-sil__sil", "stress==0",
                          "stress==1_x"));
}

TEST(HmmQuestionGeneratorTest, NumericRanges) {
  auto params = Params();
  params->GetPath("specification")->GetFeats()->SetString("count", "K");
  // With no labels the default span yields the 9 phone questions, then count==2 through count==299
  // (298 names), then count<=1 through count<=299 (299 names).
  const Result empty = Generated(*params, true);
  ASSERT_TRUE(empty.ok);
  const Texts names(empty.names.begin() + 9, empty.names.end());
  ASSERT_EQ(names.size(), 298u + 299u);
  EXPECT_EQ(names.front(), "count==2");
  EXPECT_EQ(names[297], "count==299");
  EXPECT_EQ(names[298], "count<=1");
  EXPECT_EQ(names.back(), "count<=299");

  ScopedLogCapture log;
  // The numeric values are 3 and 7. Equality questions cover the values strictly between them (4,
  // 5, 6) and <= questions cover 3 to 6. The label without K supplies an empty value, and x is
  // non-numeric; both are logged as errors.
  const Result observed =
      Generated(*params, true, {"^a-b+c=/K:3:", "^a-b+c=/K:7:", "^a-b+c=/K:x:",
                          "^a-b+c="});
  ASSERT_TRUE(observed.ok);
  EXPECT_THAT(Texts(observed.names.begin() + 9, observed.names.end()),
              ElementsAre("count==4", "count==5", "count==6", "count<=3",
                          "count<=4", "count<=5", "count<=6"));
  // A <= question still lists every value from 1 upward, not from the lowest value seen (3).
  EXPECT_THAT(observed.text,
              HasSubstr("QS \"count<=4\" { \"*/K:1:*\", \"*/K:2:*\", "
                        "\"*/K:3:*\", \"*/K:4:*\" }"));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Non-numeric value  is associated"),
                          HasSubstr("Non-numeric value x is associated with a "
                                    "context K")));

  // With 0 among the values, count<=0 holds just the one pattern for 0.
  const Result zero = Generated(*params, true, {"/K:0:", "/K:2:"});
  EXPECT_THAT(zero.text, HasSubstr("QS \"count<=0\" { \"*/K:0:*\" }"));
  // "/K:4:x" reads as value 4, the same as the other label, so no count questions are made and
  // only the 9 phone questions remain.
  const Result same = Generated(*params, true, {"/K:4:", "/K:4:x"});
  EXPECT_EQ(same.names.size(), 9u);

  log.Clear();
  // The span from 1 to 5000 is cut to 1000 values, which gives 999 equality and 1000 <= questions,
  // with one warning.
  const Result wide = Generated(*params, true, {"/K:1:", "/K:5000:"});
  EXPECT_EQ(wide.names.size(), 9u + 999u + 1000u);
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("cut to 1000 values")));
}

// Expected result: next+class-vowel lists a and d, and next+class-none lists b, e and f, the
// phones in no listed class, leaving out sil and none themselves.
TEST(HmmQuestionGeneratorTest, PhoneClasses) {
  auto params = Params();
  TreeMap* word = params->GetPath("specification")->GetFeats()->AddFeats(
      "segment");
  SetList(word, "next", {"class"});
  TreeMap* phones = params->GetPath("phone_defs")->GetFeats();
  SetList(phones, "all", {"a", "b", "d", "e", "f", "sil", "none"});
  SetList(phones, "vowel", {"a", "d"});
  ScopedLogCapture log;
  const Result result = Generated(*params, true);
  ASSERT_TRUE(result.ok);
  EXPECT_THAT(result.text,
              HasSubstr("QS \"next+class-vowel\" { \"*+a=*\", \"*+d=*\" }\n"
                        "QS \"next+class-none\" { \"*+b=*\", \"*+e=*\", "
                        "\"*+f=*\" }\n\n"));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("phone_defs feature \"missing\" not "
                                    "found")));
}

// Covers left, joint and right diphone specifications. A joint value pairs the two sides with
// "__", as in "0__1_x".
TEST(HmmQuestionGeneratorTest, DiphoneFeatures) {
  auto params = Params();
  TreeMap* spec = params->GetPath("specification")->GetFeats();
  SetList(spec->AddFeats("left")->AddFeats("syllable"), "this", {"stress"});
  SetList(spec->AddFeats("joint")->AddFeats("segment"), "this", {"stress"});
  SetList(spec->AddFeats("right")->AddFeats("segment"), "this", {"class"});
  const Result result = Generated(*params, false);
  ASSERT_TRUE(result.ok);
  EXPECT_THAT(result.text, HasSubstr("QS \"stress==0__1_x\" { "
                                     "\"*/S:0__1_x:*\" }"));
  EXPECT_THAT(result.text, HasSubstr("QS \"left:this+syllable+stress==0\" { "
                                     "\"*/sS0:0:*\" }"));
  EXPECT_THAT(result.text, HasSubstr("QS \"right:class-vowel\" { "
                                     "\"*__a+*\" }"));
  // There are four joint stress questions, since the two stress values make four ordered pairs.
  EXPECT_EQ(std::count_if(result.names.begin(), result.names.end(),
                          [](const std::string& name) {
                            return name.rfind("stress==", 0) == 0;
                          }),
            4);
}

// Every case must make Generate fail, leave "<save failed>" as the text, and log the expected
// message as the first error.
TEST(HmmQuestionGeneratorTest, Failures) {
  struct Case {
    std::function<void(TreeMap*)> change;
    bool phone_mode;
    const char* message;
  };
  const Case cases[] = {
      {[](TreeMap* p) { Remove(p, "phone_defs"); }, true,
       "Failed to find phone definitions (phone_defs.*) in the parameter file"},
      {[](TreeMap* p) { Remove(p, "features"); }, true,
       "Failed to find feature value definitions (features.*)"},
      {[](TreeMap* p) { Remove(p, "specification"); }, true,
       "Failed to find model feature specifications (specification.*)"},
      {[](TreeMap* p) {
         Remove(p->GetPath("phone_defs")->GetFeats(), "all");
       },
       true, "Failed to find a list of phones in the parameter file"},
      {[](TreeMap*) {}, true, "Empty specification"},
      // Sections of another kind count as missing.
      {[](TreeMap* p) { p->SetInt("phone_defs", 1); }, true,
       "Failed to find phone definitions (phone_defs.*) in the parameter file"},
      {[](TreeMap* p) { p->SetString("features", "x"); }, true,
       "Failed to find feature value definitions (features.*)"},
      {[](TreeMap* p) { p->SetInt("specification", 1); }, false,
       "Failed to find model feature specifications (specification.*)"},
      {[](TreeMap* p) {
         // The stress entry keeps the specification non-empty, so the check on the hts_features
         // section is reached.
         p->SetInt("hts_features", 1);
         p->GetPath("specification")->GetFeats()->SetString("stress", "S");
       },
       true, "Failed to find feature codes (hts_features.*)"},
      {[](TreeMap* p) {
         // The specification codes pos as P, but hts_features has no pos entry.
         p->GetPath("specification")->GetFeats()->SetString("pos", "P");
       },
       true,
       "No HMM mapping defined for feature \"pos\". Please define it by adding "
       "'hts_features.pos\"code letter\";' to the configuration file."},
      {[](TreeMap* p) {
         SetList(p->GetPath("specification")->GetFeats()->AddFeats("word"),
                 "this", {"pos"});
       },
       true, "No HMM mapping defined for feature \"pos\""},
      {[](TreeMap* p) {
         // Once pos has a code, the missing features.pos value list becomes the error.
         p->GetPath("hts_features")->GetFeats()->SetString("pos", "P");
         SetList(p->GetPath("specification")->GetFeats()->AddFeats("word"),
                 "this", {"pos"});
       },
       true, "No mappings defined for feature \"pos\""},
      {[](TreeMap* p) {
         // Class is coded "phone_defs", which is refused as a joint diphone feature.
         SetList(p->GetPath("specification")
                     ->GetFeats()
                     ->AddFeats("joint")
                     ->AddFeats("segment"),
                 "this", {"class"});
       },
       false,
       "class: Joint features cannot be used to generate phone_defs-based "
       "decision tree questions"},
      {[](TreeMap* p) {
         SetList(p->GetPath("specification")
                     ->GetFeats()
                     ->AddFeats("left")
                     ->AddFeats("segment"),
                 "prev", {"class"});
       },
       false, "\"left\" or \"right\" diphones are not allowed in \"prev\""},
  };
  // Each case gets fresh parameters and its own log capture, so no earlier error can pass as
  // errors[0].
  for (const Case& c : cases) {
    auto params = Params();
    c.change(params.get());
    ScopedLogCapture log;
    const Result result = Generated(*params, c.phone_mode);
    EXPECT_FALSE(result.ok) << c.message;
    EXPECT_EQ(result.text, "<save failed>");
    const Texts errors = log.Texts(kLogLevelError);
    ASSERT_FALSE(errors.empty()) << c.message;
    EXPECT_THAT(errors[0], HasSubstr(c.message));
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
