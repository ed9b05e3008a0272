/*
 * Builds the decision-tree question set for HMM voice building from a parameter file and writes it
 * as text. Generate first checks the sections, then adds phone-identity questions for P, N and C,
 * plus PP and NN with quinphone context. Next it walks "specification" in sorted order, where
 * AddLevelQuestions sends each feature to phone-class, joint-value or per-context value questions.
 * Every question passes as text through AddQuestion into questions_. Its patterns are globs over
 * the labels HmmLabelGenerator makes, reusing its FeatureCode and SanitizeValue so codes and
 * values match. Numeric features take their range from the borrowed labels.
 */
#include "engine/hmm/labels/hmm_question_generator.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/hmm/labels/hmm_label_generator.h"
#include "engine/ling_arch/item_features.h"

namespace speech {
namespace lyrra {
namespace {

// The texts of a list value; false for a value that is not a list.
bool ListTexts(const Val& value, std::vector<std::string>* texts) {
  // Clearing first means a false return leaves `texts` empty. Elements of the other list kinds
  // become text, with floats going through FloatToString.
  texts->clear();
  switch (value.type()) {
    case Val::STRING_LIST:
      *texts = *value.GetStringList();
      return true;
    case Val::VAL_LIST:
      for (const Val& element : *value.GetValList()) {
        texts->push_back(TextOf(element));
      }
      return true;
    case Val::INT_LIST:
      for (const int32_t element : *value.GetIntList()) {
        texts->push_back(std::to_string(element));
      }
      return true;
    case Val::FLOAT_LIST:
      for (const float element : *value.GetFloatList()) {
        texts->push_back(FloatToString(element));
      }
      return true;
    default:
      return false;
  }
}

// The value list of `feature` in `features`; false after a logged error.
bool FeatureValues(const TreeMap& features, const std::string& feature,
                   std::vector<std::string>* values) {
  // A feature that is absent and one whose value is not a list log the same error.
  if (!features.Contains(feature) ||
      !ListTexts(*features.Get(feature), values)) {
    LYRRA_LOG_ERROR("No mappings defined for feature \"%s\"", feature.c_str());
    return false;
  }
  return true;
}

// Builds the question name's feature part. ("prev", "syllable", "stress") gives
// "prev+syllable+stress". At segment level the level is dropped, and "this" leaves the bare
// feature, so ("this", "segment", "name") gives "name".
std::string NameBase(const std::string& context, const std::string& level,
                     const std::string& feature) {
  if (level == "segment") {
    return context == "this" ? feature : context + "+" + feature;
  }
  return context + "+" + level + "+" + feature;
}

std::string FeaturePattern(const std::string& code, const std::string& value) {
  return "*/" + code + ":" + value + ":*";
}

const char kNoPhoneDefs[] =
    "Failed to find phone definitions (phone_defs.*) in the parameter file";
const char kNoFeatures[] =
    "Failed to find feature value definitions (features.*) in the parameter "
    "file";
const char kNoSpecification[] =
    "Failed to find model feature specifications (specification.*) in the "
    "parameter file";
const char kNoCodes[] =
    "Failed to find feature codes (hts_features.*) in the parameter file";

}  // namespace

const TreeMap* HmmQuestionGenerator::Section(const char* name,
                                             const char* message) const {
  // A section of another kind counts as missing.
  const TreeMap::FeatureMap& sections = params_->features();
  const auto it = sections.find(name);
  if (it == sections.end() || it->second->type() != Val::FEATS) {
    LYRRA_LOG_ERROR("%s", message);
    return nullptr;
  }
  return it->second->GetFeats();
}

void HmmQuestionGenerator::AddQuestion(
    const std::string& name, const std::vector<std::string>& patterns) {
  // Name "P-a" with one pattern gives the text "P-a" { "^a-*" }, which the list parses as one
  // question.
  std::string definition = "\"" + name + "\" { ";
  for (size_t i = 0; i < patterns.size(); ++i) {
    if (i > 0) definition += ", ";
    definition += "\"" + patterns[i] + "\"";
  }
  questions_.Parse(definition + " }");
}

std::vector<std::string> HmmQuestionGenerator::RemoveArchiphonemes(
    const TreeMap& params, const std::vector<std::string>& phones) {
  // A phone is dropped when the symbol occurs anywhere in it. Without a text symbol the list comes
  // back unchanged.
  if (!params.HasPath("phone_defs.archiphonemes.symbol")) return phones;
  const Val* symbol = params.GetPath("phone_defs.archiphonemes.symbol");
  if (symbol == nullptr || symbol->type() != Val::STRING) return phones;
  std::vector<std::string> kept;
  for (const std::string& phone : phones) {
    if (phone.find(symbol->GetString()) == std::string::npos) {
      kept.push_back(phone);
    }
  }
  return kept;
}

bool HmmQuestionGenerator::AddPhoneQuestions(const std::string& context,
                                             const std::string& left,
                                             const std::string& right) {
  const TreeMap* phone_defs = Section("phone_defs", kNoPhoneDefs);
  if (phone_defs == nullptr) return false;
  std::vector<std::string> all;
  if (!phone_defs->Contains("all") ||
      !ListTexts(*phone_defs->Get("all"), &all)) {
    LYRRA_LOG_ERROR("Failed to find a list of phones in the parameter file");
    return false;
  }
  std::vector<std::string> phones = RemoveArchiphonemes(*params_, all);
  // "sil" is asked about even when phone_defs.all lacks it, because a label uses it for every
  // missing neighbour.
  if (std::find(phones.begin(), phones.end(), "sil") == phones.end()) {
    phones.push_back("sil");
  }
  std::vector<std::string> units;
  // Diphone centres are pairs, so C gets one question per ordered pair "a__b", including a phone
  // paired with itself: n phones give n*n questions.
  if (context == "C" && !phone_mode_) {
    for (const std::string& a : phones) {
      for (const std::string& b : phones) units.push_back(a + "__" + b);
    }
  } else {
    units = phones;
  }
  for (std::string unit : units) {
    StripQuotes(&unit);
    // For context "C" and phone "a" this adds "C-a" with the pattern "*-a+*".
    AddQuestion(context + "-" + unit, {left + unit + right});
  }
  questions_.AddComment("");
  return true;
}

bool HmmQuestionGenerator::AddNumericQuestions(const std::string& name,
                                               const std::string& code) {
  int64_t min = 1;
  int64_t max = 300;
  if (!labels_->empty()) {
    // With labels, the range starts empty (min above max) and widens to each value found.
    min = INT_MAX;
    max = 0;
    for (const std::string& label : *labels_) {
      // The value is the text between "CODE:" and the next ':'. For code "p1sS" and a label
      // holding "/p1sS:3:" it is "3".
      const std::string value =
          SubstringBefore(SubstringAfter(label, code + ":"), ":");
      // IsInt accepts the empty text; a label without the code has none.
      if (!value.empty() && IsInt(value)) {
        min = std::min<int64_t>(min, StringToInt(value));
        max = std::max<int64_t>(max, StringToInt(value));
      } else {
        // A label without a number for the code is logged and skipped, and the method still
        // returns true. If no label has a number, min stays above max and both loops below add
        // nothing.
        LYRRA_LOG_ERROR("Non-numeric value %s is associated with a context %s",
                        value.c_str(), code.c_str());
      }
    }
  }
  // A wide range would make questions by the thousand and patterns by the
  // million.
  if (max - min > kMaxNumericValues) {
    LYRRA_LOG_WARNING("Numeric range %lld..%lld of %s cut to %d values",
                      static_cast<long long>(min), static_cast<long long>(max),
                      name.c_str(), kMaxNumericValues);
    // The range then holds kMaxNumericValues + 1 values, from min through min + 1000.
    max = min + kMaxNumericValues;
  }
  // Equality questions cover only the inner values, since the end values are answered by "<=min"
  // and by the negation of "<=max-1". Labels with values 2 to 5 give "==3" and "==4".
  for (int64_t i = min + 1; i <= max - 1; ++i) {
    AddQuestion(name + "==" + std::to_string(i),
                {FeaturePattern(code, std::to_string(i))});
  }
  // Cumulative patterns start at 1 for a positive range. With values 2 to 5 the questions are
  // "<=2" {1,2}, "<=3" {1,2,3} and "<=4" {1,2,3,4}. A range reaching zero or below starts at min.
  const int64_t first = min > 0 ? 1 : min;
  for (int64_t v = min; v <= max - 1; ++v) {
    std::vector<std::string> patterns;
    for (int64_t j = first; j <= v; ++j) {
      patterns.push_back(FeaturePattern(code, std::to_string(j)));
    }
    AddQuestion(name + "<=" + std::to_string(v), patterns);
  }
  return true;
}

bool HmmQuestionGenerator::AddNamedValueQuestions(
    const std::string& name, const std::string& code,
    const std::vector<std::string>& values) {
  // An empty value list in the "features" section marks the feature as numeric.
  if (values.empty()) return AddNumericQuestions(name, code);
  for (const std::string& value : values) {
    const std::string clean = HmmLabelGenerator::SanitizeValue(value);
    AddQuestion(name + "==" + clean, {FeaturePattern(code, clean)});
  }
  return true;
}

bool HmmQuestionGenerator::AddContextValueQuestions(
    bool phone_mode, const TreeMap& features, const std::string& part,
    const std::string& context, const std::string& level,
    const std::string& feature, std::string code) {
  std::vector<std::string> values;
  if (!FeatureValues(features, feature, &values)) return false;
  std::string name = NameBase(context, level, feature);
  if (!phone_mode) {
    // In diphone mode the name gets its part, and a left half's code gets the "0" that left-half
    // pieces carry. Part "left", context "prev", level "syllable", feature "stress" and code
    // "p1sS" give the name "left:prev+syllable+stress" with code "p1sS0".
    name = part + ":" + name;
    if (part == "left") code += "0";
  }
  return AddNamedValueQuestions(name, code, values);
}

bool HmmQuestionGenerator::AddJointValueQuestions(
    const TreeMap& features, const std::string& context,
    const std::string& level, const std::string& feature,
    const std::string& code) {
  std::vector<std::string> values;
  if (!FeatureValues(features, feature, &values)) return false;
  // Unlike NameBase, a segment-level joint feature is named by the bare feature whatever its
  // context, and no part prefix is added.
  const std::string name =
      level == "segment" ? feature : context + "+" + level + "+" + feature;
  std::vector<std::string> pairs;
  // Joint pieces hold two values joined by "__", so the answers are all ordered pairs: values {a,
  // b} give a__a, a__b, b__a and b__b. An empty list leaves no pairs and falls through to numeric
  // questions.
  for (const std::string& a : values) {
    for (const std::string& b : values) pairs.push_back(a + "__" + b);
  }
  return AddNamedValueQuestions(name, code, pairs);
}

bool HmmQuestionGenerator::AddValueQuestions(const TreeMap& features,
                                             const std::string& feature,
                                             const std::string& code) {
  std::vector<std::string> values;
  if (!FeatureValues(features, feature, &values)) return false;
  // Flat entries name the question by the feature alone and use the entry's code as given, with no
  // context or level letters.
  return AddNamedValueQuestions(feature, code, values);
}

bool HmmQuestionGenerator::AddPhoneClassQuestions(
    bool phone_mode, const TreeMap& params, const TreeMap& features,
    const TreeMap& phone_defs, const std::string& context,
    const std::string& level, const std::string& feature,
    const std::string& part) {
  // Where the phone sits in a label picks the glob: this "*-X+*", prev "*^X-*", next "*+X=*",
  // prev_prev "<X^*" and next_next "*=X>*". Any other context is asked like "this".
  std::string left = "*-";
  std::string right = "+*";
  if (context == "prev") {
    left = "*^";
    right = "-*";
  } else if (context == "next") {
    left = "*+";
    right = "=*";
  } else if (context == "prev_prev") {
    left = "<";
    right = "^*";
  } else if (context == "next_next") {
    left = "*=";
    right = ">*";
  }
  const std::string name = NameBase(context, level, feature);
  std::vector<std::string> classes;
  if (!ListTexts(*features.Get(feature), &classes)) {
    LYRRA_LOG_ERROR("No mappings defined for feature \"%s\"", feature.c_str());
    return false;
  }
  for (const std::string& v : classes) {
    std::vector<std::string> phones;
    // "none" stands for the phones of "all" that belong to none of the other listed classes
    // defined in phone_defs, leaving out "sil" and "none" themselves.
    if (v == "none") {
      std::vector<std::string> all;
      if (phone_defs.Contains("all")) ListTexts(*phone_defs.Get("all"), &all);
      for (const std::string& phone : all) {
        if (phone == "sil" || phone == "none") continue;
        bool in_other = false;
        for (const std::string& other : classes) {
          if (other == "none" || other == "sil" ||
              !phone_defs.Contains(other)) {
            continue;
          }
          std::vector<std::string> members;
          ListTexts(*phone_defs.Get(other), &members);
          if (std::find(members.begin(), members.end(), phone) !=
              members.end()) {
            in_other = true;
            break;
          }
        }
        if (!in_other) phones.push_back(phone);
      }
    } else if (v == "sil") {
      phones = {"sil"};
    } else if (phone_defs.Contains(v) &&
               ListTexts(*phone_defs.Get(v), &phones)) {
    } else {
      // The class list is read by ListTexts in the condition above. A class missing from
      // phone_defs, or not a list, is logged and skipped while the other classes still get
      // questions.
      LYRRA_LOG_ERROR("phone_defs feature \"%s\" not found", v.c_str());
      continue;
    }
    phones = RemoveArchiphonemes(params, phones);
    std::vector<std::string> patterns;
    // Phone mode gives one question "NAME-CLASS" whose patterns are the class's phones set in the
    // context's glob.
    if (phone_mode) {
      for (const std::string& phone : phones) {
        patterns.push_back(left + phone + right);
      }
      AddQuestion(name + "-" + v, patterns);
      continue;
    }
    // Only the centre unit holds both halves in a diphone label, so a class feature of any other
    // context fails the walk.
    if (context != "this") {
      LYRRA_LOG_ERROR(
          "\"left\" or \"right\" diphones are not allowed in \"prev\" or "
          "\"next\" contexts, only in \"this\". Note that \"prev\" context "
          "always takes the \"left\" and \"next\" context always takes the "
          "\"right\".");
      return false;
    }
    const bool left_half = part == "left";
    for (const std::string& phone : phones) {
      // A left half matches the phone before "__" in the centre, and a right half the phone after
      // it. Class phone "a" gives "*-a__*" or "*__a+*".
      patterns.push_back(left_half ? "*-" + phone + "__*"
                                   : "*__" + phone + "+*");
    }
    AddQuestion((left_half ? "left:" : "right:") + name + "-" + v, patterns);
  }
  return true;
}

bool HmmQuestionGenerator::AddLevelQuestions(
    bool phone_mode, const std::string& part, const std::string& level,
    const Val& contexts, const TreeMap& codes, const TreeMap& features,
    const TreeMap& phone_defs) {
  if (contexts.type() != Val::FEATS) {
    LYRRA_LOG_ERROR("Specification \"%s\" is not a map of contexts",
                    level.c_str());
    return false;
  }
  for (const auto& context_entry :
       HmmLabelGenerator::SortedEntries(*contexts.GetFeats())) {
    const std::string& context = context_entry.first;
    std::vector<std::string> names;
    if (!ListTexts(*context_entry.second, &names)) {
      LYRRA_LOG_ERROR("Specification \"%s.%s\" is not a list of features",
                      level.c_str(), context.c_str());
      return false;
    }
    for (const std::string& feature : names) {
      if (!codes.Contains(feature)) {
        LYRRA_LOG_ERROR("No HMM mapping defined for feature \"%s\"",
                        feature.c_str());
        return false;
      }
      // "name" is skipped in phone mode, and in diphone mode in every context except prev_prev and
      // next_next.
      if (feature == "name" &&
          (phone_mode ||
           (context != "prev_prev" && context != "next_next"))) {
        continue;
      }
      const std::string code = TextOf(*codes.Get(feature));
      bool ok;
      if (code == "phone_defs") {
        // Phone classes cannot be asked of a joint piece, whose value is a pair.
        if (!phone_mode && part == "joint") {
          LYRRA_LOG_ERROR("%s: Joint features cannot be used to generate "
                          "phone_defs-based decision tree questions",
                          feature.c_str());
          return false;
        }
        ok = AddPhoneClassQuestions(phone_mode, *params_, features,
                                    phone_defs, context, level, feature, part);
      } else {
        const std::string full_code =
            HmmLabelGenerator::FeatureCode(context, level, code);
        // In diphone mode joint parts get pair questions. Every other part, and every phone-mode
        // feature, gets one question per value under the context's full code.
        ok = !phone_mode && part == "joint"
                 ? AddJointValueQuestions(features, context, level, feature,
                                          full_code)
                 : AddContextValueQuestions(phone_mode, features, part,
                                            context, level, feature,
                                            full_code);
      }
      if (!ok) return false;
      questions_.AddComment("");
    }
  }
  return true;
}

namespace {

// A flat "specification" entry: FEATURE "CODE".
bool IsFlat(const Val& value) { return value.type() != Val::FEATS; }

}  // namespace

bool HmmQuestionGenerator::AddPhoneFeatureQuestions() {
  return WalkSpecification(true);
}

bool HmmQuestionGenerator::AddDiphoneFeatureQuestions() {
  return WalkSpecification(false);
}

bool HmmQuestionGenerator::WalkSpecification(bool phone_mode) {
  const TreeMap* specification = Section("specification", kNoSpecification);
  if (specification == nullptr) return false;
  // An empty specification is an error rather than an empty question set.
  if (specification->features().empty()) {
    LYRRA_LOG_ERROR("Empty specification");
    return false;
  }
  const TreeMap* codes = Section("hts_features", kNoCodes);
  if (codes == nullptr) return false;
  const TreeMap* features = Section("features", kNoFeatures);
  if (features == nullptr) return false;
  const TreeMap* phone_defs = Section("phone_defs", kNoPhoneDefs);
  if (phone_defs == nullptr) return false;
  for (const auto& entry : HmmLabelGenerator::SortedEntries(*specification)) {
    const std::string& key = entry.first;
    // Any value that is not a map is a flat FEATURE "CODE" entry. Its code is the entry's own
    // text, though the feature must still be listed in hts_features.
    if (IsFlat(*entry.second)) {
      if (!codes->Contains(key)) {
        LYRRA_LOG_ERROR("No HMM mapping defined for feature \"%s\". Please "
                        "define it by adding 'hts_features.%s\"code "
                        "letter\";' to the configuration file.",
                        key.c_str(), key.c_str());
        return false;
      }
      const std::string code = TextOf(*entry.second);
      if (!AddValueQuestions(*features, key, code)) return false;
      questions_.AddComment("");
      continue;
    }
    // In phone mode each top-level key is a LEVEL. In diphone mode it is a PART whose map holds
    // the LEVELs, and the part is passed along to name the questions and mark left halves.
    if (phone_mode) {
      if (!AddLevelQuestions(true, "", key, *entry.second, *codes, *features,
                             *phone_defs)) {
        return false;
      }
      continue;
    }
    for (const auto& level :
         HmmLabelGenerator::SortedEntries(*entry.second->GetFeats())) {
      if (!AddLevelQuestions(false, key, level.first, *level.second, *codes,
                             *features, *phone_defs)) {
        return false;
      }
    }
  }
  return true;
}

bool HmmQuestionGenerator::Generate(FileResource* output,
                                    bool* unique_answers) {
  // These checks log a missing section before any question is built. hts_features is checked
  // later, by the walk.
  if (Section("phone_defs", kNoPhoneDefs) == nullptr ||
      Section("features", kNoFeatures) == nullptr ||
      Section("specification", kNoSpecification) == nullptr) {
    return false;
  }
  const bool quinphone = params_->IsTrue("hmm_quinphone_context");
  // A three-phone label starts with "^P1", so P needs no leading wildcard there, while the
  // five-phone form has "<P2" before it. Phone "a" gives "^a-*" or "*^a-*".
  if (!AddPhoneQuestions("P", quinphone ? "*^" : "^", "-*") ||
      !AddPhoneQuestions("N", "*+", "=*") ||
      !AddPhoneQuestions("C", "*-", "+*")) {
    return false;
  }
  if (quinphone && (!AddPhoneQuestions("PP", "<", "^*") ||
                    !AddPhoneQuestions("NN", "*=", ">*"))) {
    return false;
  }
  // Identity questions come first, in the order P, N, C, PP, NN, followed by the feature
  // questions.
  const bool built = phone_mode_ ? AddPhoneFeatureQuestions()
                                 : AddDiphoneFeatureQuestions();
  if (!built) {
    LYRRA_LOG_ERROR("Failed to make HMM questions");
    return false;
  }
  *unique_answers = questions_.HasUniqueAnswers();
  // *unique_answers is set only once every question was built. The list's deleted questions are
  // counted at info level, and each one is printed at debug level.
  const auto& deleted = questions_.DeletedQuestions();
  if (!deleted.empty()) {
    LYRRA_LOG_INFO("%d deleted questions", static_cast<int>(deleted.size()));
    for (const auto& question : deleted) {
      LYRRA_LOG_DEBUG("%s", hmm::QuestionToText(*question).c_str());
    }
  }
  // Generate returns the result of Write, and on any earlier failure nothing reaches `output`.
  return questions_.Write(output);
}

}  // namespace lyrra
}  // namespace speech
