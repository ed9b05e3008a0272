/*
 * Builds the test voice's parameter text as a series of "path value ;" lines, with lists written
 * as quoted names inside braces. VoiceParamsText joins the sections in a fixed order: phone
 * classes and feature vocabularies, the target specification, the unit type, the fallback map, the
 * target cost model and the join weights. Vocabularies is read twice: once to write the features
 * entries, and once through VocabularyOf to price each ValueCostFeatures entry by the distance
 * between two values' positions. Reordering a vocabulary therefore changes those costs.
 */
#include "tools/us_test_voice/voice_params.h"

#include <utility>

namespace speech {
namespace lyrra {
namespace us_test_voice {
namespace {

typedef std::vector<std::string> Names;

// For example, {"a", "i"} gives { "a" "i" }, and an empty list gives { }.
std::string ListText(const Names& names) {
  std::string text = "{";
  for (const std::string& name : names) text += " \"" + name + "\"";
  return text + " }";
}

// For example, the path unit_type with the value "diphone" (quotes included) gives the line
// unit_type "diphone" ; followed by a newline.
std::string Definition(const std::string& path, const std::string& value) {
  return path + " " + value + " ;\n";
}

// The vocabularies of the coded features, by their "features" key.
const std::vector<std::pair<std::string, Names>>& Vocabularies() {
  // Heap-allocated and never destroyed. The position of each name in its list sets its value
  // costs.
  static const auto* const kVocabularies =
      new std::vector<std::pair<std::string, Names>>{
          {"stress", {"0", "1", "2"}},
          {"phrasing", {"sil", "mid", "p-final", "s-final", "s-final-q"}},
          {"word_type", {"the"}},
          {"sonorant_pollution", {"0", "v", "m", "l"}},
          {"height", {"sil", "none", "close", "open"}},
          {"vpos", {"sil", "none", "front", "central", "back"}},
          {"rounding", {"rounded", "unrounded"}},
          {"voicing", {"voiced", "unvoiced"}},
          {"poa", {"sil", "none", "labial", "alveolar"}},
          {"manner", {"sil", "none", "stop", "fricative", "approximant",
                      "lateral", "nasal"}},
      };
  return *kVocabularies;
}

// A linear search over the ten keys. An unknown key gets the shared empty list, which leaves that
// feature's table with only its scale and default.
const Names& VocabularyOf(const std::string& key) {
  for (const auto& entry : Vocabularies()) {
    if (entry.first == key) return entry.second;
  }
  static const Names* const kNone = new Names();
  return *kNone;
}

std::string PhoneDefinitions() {
  // Each class becomes one phone_defs entry, written in this order. Vowel and consonant together
  // cover every phone in all except sil.
  const std::vector<std::pair<std::string, Names>> classes = {
      {"all", {"sil", "a", "i", "u", "s", "p", "t", "m", "l"}},
      {"vowel", {"a", "i", "u"}},
      {"consonant", {"s", "p", "t", "m", "l"}},
      {"silence", {"sil"}},
      {"obstruent", {"s", "p", "t"}},
      {"stop", {"p", "t"}},
      {"fricative", {"s"}},
      {"nasal", {"m"}},
      {"lateral", {"l"}},
      // l is the voice's only approximant; Manner finds this class first.
      {"approximant", {"l"}},
      {"close", {"i", "u"}},
      {"open", {"a"}},
      {"front", {"i"}},
      {"central", {"a"}},
      {"back", {"u"}},
      {"rounded", {"u"}},
      {"unrounded", {"sil", "a", "i", "s", "p", "t", "m", "l"}},
      {"voiced", {"a", "i", "u", "m", "l"}},
      {"unvoiced", {"sil", "s", "p", "t"}},
      {"labial", {"p", "m"}},
      {"alveolar", {"s", "t", "l"}},
      {"word_type", {"the"}},
  };
  std::string text;
  for (const auto& entry : classes) {
    text += Definition("phone_defs." + entry.first, ListText(entry.second));
  }
  // word_type.function repeats the single word of the word_type class and vocabulary.
  text += Definition("word_type.function", ListText({"the"}));
  // The features entries come last, one for each vocabulary in Vocabularies order.
  for (const auto& entry : Vocabularies()) {
    text += Definition("features." + entry.first, ListText(entry.second));
  }
  return text;
}

std::string Specification() {
  // The 21 features split as 7 + 3 + 7 + 4. Fourteen of them get value-cost tables through
  // ValueCostFeatures, five get a scale of 5 in TargetFunction, and the two name features get no
  // model entry. TargetFunction writes their paths with + in place of each dot, as in
  // left+segment+prev+tar_height.
  return Definition("specification.left.segment.prev",
                    ListText({"name", "manner", "poa", "tar_height",
                              "tar_rounding", "tar_vpos", "voicing"})) +
         Definition("specification.left.segment.this",
                    ListText({"phrasing", "stress", "word_type"})) +
         Definition("specification.right.segment.next",
                    ListText({"name", "height", "manner", "poa", "rounding",
                              "voicing", "vpos"})) +
         Definition("specification.right.segment.this",
                    ListText({"phrasing", "sonorant_pollution", "stress",
                              "word_type"})) +
         Definition("specification.joint.segment.this", ListText({"phon_pos"}));
}

std::string FallbackMap() {
  // Only these six phones get a fallback list. For example, u gives the line
  // phoneme_fallback_map.u { "a" "i" } ;.
  const std::vector<std::pair<std::string, Names>> fallbacks = {
      {"i", {"a"}}, {"u", {"a", "i"}}, {"p", {"t"}},
      {"t", {"p"}}, {"m", {"l"}},      {"l", {"m"}},
  };
  std::string text;
  for (const auto& entry : fallbacks) {
    text += Definition("phoneme_fallback_map." + entry.first,
                       ListText(entry.second));
  }
  return text;
}

// Each value-cost table: default 10, values further apart in the
// vocabulary cost more, and a target before the candidate less than the
// reverse.
std::string ValueCostTables() {
  std::string text;
  for (const ValueCostFeature& feature : ValueCostFeatures()) {
    const std::string prefix =
        std::string("target_function.model.") + feature.path + ".";
    text += Definition(prefix + "scale", "1");
    text += Definition(prefix + "sub.default", "10");
    const Names& names = VocabularyOf(feature.vocabulary);
    for (size_t i = 0; i < names.size(); ++i) {
      for (size_t j = i + 1; j < names.size(); ++j) {
        // For height (sil none close open), sil_open costs 2 * 3 = 6 and open_sil costs 7, while
        // none_close costs 2 and close_none costs 3.
        const std::string cost = std::to_string(2 * (j - i));
        text += Definition(prefix + "sub." + names[i] + "_" + names[j], cost);
        text += Definition(prefix + "sub." + names[j] + "_" + names[i],
                           std::to_string(2 * (j - i) + 1));
      }
    }
  }
  return text;
}

std::string TargetFunction() {
  // The joint phone-position table: scale 1, default 10, and six keyed costs between 1 and 4.
  const std::string phon_pos = "target_function.model.joint+segment+this+"
                               "phon_pos.";
  std::string text = Definition("target_cost_method", "\"model\"") +
                     Definition(phon_pos + "scale", "1") +
                     Definition(phon_pos + "sub.default", "10") +
                     Definition(phon_pos + "sub.c**-v%i**-v", "2") +
                     Definition(phon_pos + "sub.i**-v%c**-v", "4") +
                     Definition(phon_pos + "sub.v-f**%v-c**", "2") +
                     Definition(phon_pos + "sub.v-c**%v-f**", "4") +
                     Definition(phon_pos + "sub.v-i11%v-i12", "1") +
                     Definition(phon_pos + "sub.*v-c**%v-c**", "3");
  // These five features get only a scale of 5 and no substitution entries.
  for (const char* feature :
       {"left+segment+this+stress", "left+segment+this+word_type",
        "right+segment+this+sonorant_pollution", "right+segment+this+stress",
        "right+segment+this+word_type"}) {
    text += Definition(std::string("target_function.model.") + feature +
                           ".scale",
                       "5");
  }
  // Unit-level weights: scale 1 for each f0 and duration term, and 10 and 20 for the two
  // thresholds.
  for (const auto& weight : std::vector<std::pair<std::string, std::string>>{
           {"f0", "1"}, {"vowel_f0", "1"}, {"sonorant_f0", "1"},
           {"threshold_df0", "10"}, {"dur", "1"}, {"vowel_dur", "1"},
           {"threshold_ddur", "20"}}) {
    text += Definition("target_function.unit." + weight.first + ".scale",
                       weight.second);
  }
  // The value-cost tables come last, in ValueCostFeatures order.
  return text + ValueCostTables();
}

std::string JoinFunction() {
  std::string text = Definition("join_function.join_add", "1") +
                     Definition("join_function.unit.f0.scale", "1") +
                     Definition("join_function.unit.f0.sub.f0", "1") +
                     Definition("join_function.unit.f0.sub.obstruent_f0",
                                "0.2") +
                     Definition("join_function.unit.mfc.scale", "1") +
                     Definition("join_function.unit.mfc.sub.mfc", "1") +
                     Definition("join_function.unit.mfc.sub.obstruent_mfc",
                                "0.5") +
                     Definition("join_function.unit.htkz.scale", "1") +
                     Definition("join_function.unit.duration.scale", "1");
  // Join weights by manner, from 0 for sil to 1 for none.
  const std::vector<std::pair<std::string, std::string>> manners = {
      {"sil", "0"},          {"none", "1"},    {"stop", "0.2"},
      {"fricative", "0.5"},  {"nasal", "0.8"}, {"lateral", "0.8"},
      {"approximant", "0.8"}, {"affricate", "0.3"}};
  for (const auto& manner : manners) {
    text += Definition("join_function.base_type." + manner.first,
                       manner.second);
  }
  return text;
}

}  // namespace

const std::vector<ValueCostFeature>& ValueCostFeatures() {
  // Each vocabulary named here must be a Vocabularies key; otherwise VocabularyOf returns an empty
  // list and the table gets no pair costs. The left and right forms of a feature share one
  // vocabulary.
  static const auto* const kFeatures = new std::vector<ValueCostFeature>{
      {"left+segment+this+phrasing", "phrasing"},
      {"right+segment+this+phrasing", "phrasing"},
      {"left+segment+prev+tar_height", "height"},
      {"right+segment+next+height", "height"},
      {"left+segment+prev+tar_vpos", "vpos"},
      {"right+segment+next+vpos", "vpos"},
      {"left+segment+prev+tar_rounding", "rounding"},
      {"right+segment+next+rounding", "rounding"},
      {"left+segment+prev+voicing", "voicing"},
      {"right+segment+next+voicing", "voicing"},
      {"left+segment+prev+poa", "poa"},
      {"right+segment+next+poa", "poa"},
      {"left+segment+prev+manner", "manner"},
      {"right+segment+next+manner", "manner"},
  };
  return *kFeatures;
}

std::string VoiceParamsText() {
  // The sections in their fixed order, with unit_type placed between the specification and the
  // fallback map.
  return PhoneDefinitions() + Specification() +
         Definition("unit_type", "\"diphone\"") + FallbackMap() +
         TargetFunction() + JoinFunction();
}

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech
