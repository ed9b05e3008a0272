// The specification builders of LinguisticBuilder: unit names, phone
// numbers, context features and timing of the specification items.

#include <string>

#include "engine/common/core/logger.h"
#include "engine/ling_arch/item_features.h"
#include "engine/ling_arch/linguistic_builder.h"
#include "engine/ling_arch/utterance_index.h"

namespace speech {
namespace lyrra {
namespace {

// The longest edge silence kept when "silence_normalisation" is on, compared with differences of
// the "start", "end" and "phone_boundary" times.
const float kEdgeSilence = 0.1f;

// Returns the phoneme's "phone_num" as an int. A float is truncated (2.9 gives 2); an absent value
// or one of another type gives 0.
int PhoneNumber(const LinguisticItem* phoneme) {
  const Val* value = FindFeature(phoneme, "phone_num");
  if (value == nullptr) return 0;
  if (value->type() == Val::INT) return static_cast<int>(value->GetInt());
  if (value->type() == Val::FLOAT) return static_cast<int>(value->GetFloat());
  return 0;
}

float Time(const LinguisticItem* item, const char* name) {
  return item->features().Get(name)->GetFloat();
}

// The nested map "mf" of `item`, made when absent.
TreeMap* ContextMap(LinguisticItem* item) {
  return item->features().AddFeats("mf");
}

// The "phon_pos" stored on the first daughter of `context`.
std::string StoredPhonePosition(const LinguisticItem* context) {
  const LinguisticItem* unit = context->first_daughter();
  // A context without an item is logged and gives "", as does an item whose "mf" is not a map.
  if (unit == nullptr) {
    LYRRA_LOG_ERROR("Context phoneme has no specification item");
    return "";
  }
  const Val* mf = unit->features().Get("mf");
  if (mf->type() != Val::FEATS) return "";
  return TextOf(*mf->GetFeats()->Get("phon_pos"));
}

// Null params count as false, so optional switches need not be present.
bool ParamIsTrue(const TreeMap* params, const char* name) {
  return params != nullptr && params->IsTrue(name);
}

// The specification definition; null, logged with `message`, when absent.
const TreeMap* Definition(const TreeMap* params, const char* message) {
  if (params == nullptr || !params->Contains("specification") ||
      params->Get("specification")->type() != Val::FEATS) {
    LYRRA_LOG_ERROR("%s", message);
    return nullptr;
  }
  return params->Get("specification")->GetFeats();
}

// Calls visit(relation, position, feature) for each feature name of a
// relation map; false when visit fails.
template <typename Visit>
bool ForEachContextFeature(const TreeMap& relations, Visit visit) {
  // The relations map nests relation, then position, then a list of feature names. For example
  // {syllable: {prev: [stress]}} gives visit("syllable", "prev", "stress"). Entries of other types
  // are skipped, and the first false visit stops the walk.
  for (const auto& relation : relations.features()) {
    if (relation.second->type() != Val::FEATS) continue;
    for (const auto& position : relation.second->GetFeats()->features()) {
      const Val* list = position.second;
      if (list->type() != Val::STRING_LIST) continue;
      for (const std::string& feature : *list->GetStringList()) {
        if (!visit(relation.first, position.first, feature)) return false;
      }
    }
  }
  return true;
}

const LinguisticItem* Step(const LinguisticItem* item, bool forward) {
  return forward ? item->next() : item->prev();
}

}  // namespace

// Builds each word's phonemes through BuildWord and gives each new phoneme one new specification
// item as its only daughter, then fills the items untimed through MakeSpecification. For diphones
// the utterance's first phoneme gets no item, so N phonemes make N - 1 items, matching the loop in
// MakeDiphoneSpecification.
bool LinguisticBuilder::BuildFromWords(LinguisticUtterance* utterance) {
  if (params_ == nullptr || !params_->Contains("unit_type")) {
    LYRRA_LOG_ERROR("Missing unit_type in params");
    return false;
  }
  const bool diphone = TextOf(*params_->Get("unit_type")) == "diphone";
  for (LinguisticItem* word = utterance->word_stream()->head(); word != nullptr;
       word = word->next()) {
    // The tail taken before BuildWord marks where the new phonemes begin; with an empty stream
    // they begin at the head.
    LinguisticItem* before = utterance->phoneme_stream()->tail();
    if (!BuildWord(utterance, word)) {
      LYRRA_LOG_ERROR("Failed to fetch pronunciation for \"%s\" from lexicon",
                      RequiredText(word, "name").c_str());
      return false;
    }
    LinguisticItem* phoneme = before == nullptr
                                  ? utterance->phoneme_stream()->head()
                                  : before->next();
    for (; phoneme != nullptr; phoneme = phoneme->next()) {
      // Only the utterance's very first phoneme has no prev, so the first phonemes of later words
      // do get items.
      if (diphone && phoneme->prev() == nullptr) continue;
      LinguisticItem* unit = utterance->specification_stream()->AppendNew();
      phoneme->SetFirstDaughter(unit);
      phoneme->SetLastDaughter(unit);
    }
  }
  if (!MakeSpecification(utterance, false)) {
    LYRRA_LOG_ERROR("Failed to make specification");
    return false;
  }
  return true;
}

bool LinguisticBuilder::MakeSpecification(LinguisticUtterance* utterance,
                                          bool timed) const {
  if (params_ == nullptr || !params_->Contains("unit_type")) {
    LYRRA_LOG_ERROR("No unit_type in params");
    return false;
  }
  // Any unit_type other than "diphone" takes the phone path.
  return TextOf(*params_->Get("unit_type")) == "diphone"
             ? MakeDiphoneSpecification(utterance, timed)
             : MakePhoneSpecification(utterance, timed);
}

// Finds the phoneme that stands for `position` of the `relation` unit around `phoneme`. It climbs
// `levels` parents (segment 0 to phrase 4), steps 0, 1 or 2 siblings, then descends `levels`
// times. For syllable + prev this is the syllable before, then its last daughter, the last phoneme
// of that syllable. Returns null only for unknown names; a missing parent, sibling or daughter
// gives `phoneme` itself.
const LinguisticItem* LinguisticBuilder::ContextSegment(
    const LinguisticItem* phoneme, const std::string& relation,
    const std::string& position) const {
  int levels;
  if (relation == "segment") {
    levels = 0;
  } else if (relation == "syllable") {
    levels = 1;
  } else if (relation == "word") {
    levels = 2;
  } else if (relation == "token") {
    levels = 3;
  } else if (relation == "phrase") {
    levels = 4;
  } else if (relation == "utterance") {
    if (position == "this") return phoneme;
    LYRRA_LOG_ERROR("Relation name 'utterance' only supports position type "
                    "'this'");
    return nullptr;
  } else {
    LYRRA_LOG_ERROR("Unknown type of relation name for context features: %s",
                    relation.c_str());
    return nullptr;
  }
  int steps;
  bool forward = true;
  if (position == "this") {
    steps = 0;
  } else if (position == "prev" || position == "next") {
    steps = 1;
    forward = position == "next";
  } else if (position == "prev_prev" || position == "next_next") {
    steps = 2;
    forward = position == "next_next";
  } else {
    LYRRA_LOG_ERROR("Unknown type of position for context features: %s",
                    position.c_str());
    return nullptr;
  }
  const LinguisticItem* unit = phoneme;
  for (int i = 0; i < levels && unit != nullptr; ++i) unit = unit->parent();
  if (unit == nullptr) return phoneme;  // a level is missing
  for (int i = 0; i < steps && unit != nullptr; ++i) unit = Step(unit, forward);
  if (unit == nullptr) return phoneme;
  // A step that lands on a phrase named "sil" moves one phrase further when there is one.
  if (levels == 4 && steps > 0 && RequiredText(unit, "name") == "sil" &&
      Step(unit, forward) != nullptr) {
    unit = Step(unit, forward);
  }
  // A backward step descends by last daughters, reaching the phoneme nearest `phoneme`; "this" and
  // forward steps descend by first daughters.
  const bool last = steps > 0 && !forward;
  for (int i = 0; i < levels; ++i) {
    unit = last ? unit->last_daughter() : unit->first_daughter();
    if (unit == nullptr) return phoneme;
  }
  return unit;
}

bool LinguisticBuilder::StressPrePass(LinguisticUtterance* utterance) const {
  // Runs only when params holds "stress". params_ is non-null here, since both callers first
  // return through Definition when it is null.
  if (!params_->Contains("stress")) return true;
  for (LinguisticItem* phoneme = utterance->phoneme_stream()->head();
       phoneme != nullptr; phoneme = phoneme->next()) {
    std::string stress;
    if (!attributes().CalculateFeature(*utterance, "stress", phoneme,
                                       &stress)) {
      LYRRA_LOG_ERROR("Failed to get 'stress' feature");
      return false;
    }
    // The value goes both on the phoneme and into its "mf" map.
    phoneme->features().SetString("stress", stress);
    TreeMap* mf = ContextMap(phoneme);
    if (mf != nullptr) mf->SetString("stress", stress);
  }
  return true;
}

// Gives each phoneme's single specification item (its first daughter) the phoneme's name and
// number. It adds an "mf" map of context features keyed relation+position+feature, e.g.
// "syllable+prev+stress". When `timed`, the item also gets times. It returns false at the first
// failure, leaving earlier items filled.
bool LinguisticBuilder::MakePhoneSpecification(LinguisticUtterance* utterance,
                                               bool timed) const {
  const TreeMap* definition = Definition(
      params_, "Couldn't find 'specification' definition in params file");
  if (definition == nullptr) return false;
  if (utterance->specification_stream()->head() == nullptr) {
    LYRRA_LOG_ERROR("Utterance does not contain specification");
    return false;
  }
  if (!StressPrePass(utterance)) return false;
  if (!attributes().AssignPhonePositions(utterance, true, false)) {
    LYRRA_LOG_ERROR("Failed to set phone positions!");
    return false;
  }
  // The context features only write features: the links stay as indexed.
  ScopedUtteranceIndex index(utterance, &attributes());
  const LinguisticStream& phonemes = *utterance->phoneme_stream();
  for (LinguisticItem* phoneme = phonemes.head(); phoneme != nullptr;
       phoneme = phoneme->next()) {
    std::string name;
    if (!GetText(phoneme, "name", &name)) {
      LYRRA_LOG_ERROR("Item does not contain name: %s",
                      phoneme->features().ToString().c_str());
      return false;
    }
    LinguisticItem* unit = phoneme->first_daughter();
    if (unit == nullptr) {
      LYRRA_LOG_ERROR("Phoneme does not have specification %s",
                      phoneme->features().ToString().c_str());
      return false;
    }
    unit->features().SetString("name", name);
    unit->features().SetInt("phone_num", PhoneNumber(phoneme));
    TreeMap* mf = ContextMap(unit);
    if (mf == nullptr) return false;
    mf->SetString("name", name);
    const bool filled = ForEachContextFeature(
        *definition, [&](const std::string& relation,
                         const std::string& position,
                         const std::string& feature) {
          const LinguisticItem* context =
              ContextSegment(phoneme, relation, position);
          if (context == nullptr) return false;
          std::string value;
          // "phon_pos" is read from the "mf" of the context phoneme's item rather than calculated.
          if (feature == "phon_pos") {
            value = StoredPhonePosition(context);
          } else if (!attributes().CalculateFeature(*utterance, feature,
                                                    context, &value)) {
            LYRRA_LOG_ERROR("Failed to calculate linguistic feature");
            return false;
          }
          mf->SetString(relation + "+" + position + "+" + feature, value);
          return true;
        });
    // A failed feature leaves this item's "mf" partly written.
    if (!filled) return false;
    if (!timed) continue;
    TreeMap& times = unit->features();
    times.SetString("filename", utterance->name());
    // A phoneme without "start" gives the item 0 for both times.
    if (phoneme->features().Contains("start")) {
      times.SetFloat("start", Time(phoneme, "start"));
      if (phoneme->features().Contains("end")) {
        times.SetFloat("end", Time(phoneme, "end"));
      }
    } else {
      times.SetFloat("start", 0.0f);
      times.SetFloat("end", 0.0f);
    }
    const float start = Time(unit, "start");
    const float end = Time(unit, "end");
    // Only a "sil" on the first or last phoneme that is longer than kEdgeSilence is cut, keeping
    // the part next to speech. A head sil from 0 to 0.5 then starts at 0.4; a tail sil from 2.0 to
    // 2.6 ends at 2.1. A single phoneme is the head, so only its start moves.
    if (ParamIsTrue(params_, "silence_normalisation") && name == "sil" &&
        end - start > kEdgeSilence) {
      if (phoneme == phonemes.head()) {
        times.SetFloat("start", end - kEdgeSilence);
      } else if (phoneme == phonemes.tail()) {
        times.SetFloat("end", start + kEdgeSilence);
      }
    }
  }
  return true;
}

// Like MakePhoneSpecification, but the item under each phoneme from the second on stands for the
// pair of that phoneme and the one before. It is named "left-right" (e.g. "sil-a"), and its
// context features are grouped by side.
bool LinguisticBuilder::MakeDiphoneSpecification(LinguisticUtterance* utterance,
                                                 bool timed) const {
  const TreeMap* definition = Definition(
      params_, "Couldn't find 'specification' definition in params file. ");
  if (definition == nullptr) return false;
  const LinguisticStream& phonemes = *utterance->phoneme_stream();
  // One phoneme makes no diphone, so it has no unit to fill.
  if (phonemes.head() != nullptr && phonemes.head()->next() == nullptr) {
    return true;
  }
  if (utterance->specification_stream()->head() == nullptr) {
    LYRRA_LOG_ERROR("Utterance does not contain specification");
    return false;
  }
  if (!StressPrePass(utterance)) return false;
  if (!attributes().AssignPhonePositions(utterance, true, true)) {
    LYRRA_LOG_ERROR("Failed to set phone positions!");
    return false;
  }
  // With no phonemes but some specification items, there is nothing to fill.
  if (phonemes.head() == nullptr) return true;
  ScopedUtteranceIndex index(utterance, &attributes());
  float previous_end = 0.0f;
  for (LinguisticItem* phoneme = phonemes.head()->next(); phoneme != nullptr;
       phoneme = phoneme->next()) {
    const LinguisticItem* left = phoneme->prev();
    LinguisticItem* unit = phoneme->first_daughter();
    if (unit == nullptr) {
      LYRRA_LOG_ERROR("Phoneme does not have specification %s",
                      phoneme->features().ToString().c_str());
      return false;
    }
    TreeMap* mf = ContextMap(unit);
    if (mf == nullptr) return false;
    std::string name, left_name;
    if (!GetText(phoneme, "name", &name)) {
      LYRRA_LOG_ERROR("Item does not contain name: %s",
                      phoneme->features().ToString().c_str());
      return false;
    }
    if (!GetText(left, "name", &left_name)) {
      LYRRA_LOG_ERROR("Previous item does not contain name: %s",
                      left->features().ToString().c_str());
      return false;
    }
    const std::string diphone = left_name + "-" + name;
    unit->features().SetString("name", diphone);
    unit->features().SetInt("phone_num", PhoneNumber(phoneme));
    mf->SetString("name", diphone);
    // Each top-level key of the definition is a side. "left" takes context around the left phoneme
    // and every other side around the right one; keys become side+relation+position+feature.
    for (const auto& side : definition->features()) {
      if (side.second->type() != Val::FEATS) continue;
      const std::string& side_name = side.first;
      const LinguisticItem* base = side_name == "left" ? left : phoneme;
      const bool filled = ForEachContextFeature(
          *side.second->GetFeats(),
          [&](const std::string& relation, const std::string& position,
              const std::string& feature) {
            const LinguisticItem* context =
                ContextSegment(base, relation, position);
            if (context == nullptr) return false;
            std::string value;
            if (side_name == "joint" && feature == "phon_pos") {
              value = StoredPhonePosition(context);
            } else if (side_name == "joint") {
              // For "joint" features other than "phon_pos", the value joins the feature of the
              // context's previous item and of the context as "before-after". A context with no
              // previous item fails.
              std::string before, after;
              if (context->prev() == nullptr ||
                  !attributes().CalculateFeature(*utterance, feature,
                                                 context->prev(), &before)) {
                LYRRA_LOG_ERROR("Failed to get '%s' previous feature",
                                feature.c_str());
                return false;
              }
              if (!attributes().CalculateFeature(*utterance, feature, context,
                                                 &after)) {
                LYRRA_LOG_ERROR("Failed to get '%s' feature", feature.c_str());
                return false;
              }
              value = before + "-" + after;
            } else if (!attributes().CalculateFeature(*utterance, feature,
                                                      context, &value)) {
              LYRRA_LOG_ERROR("Failed to get '%s' feature", feature.c_str());
              return false;
            }
            mf->SetString(side_name + "+" + relation + "+" + position + "+" +
                              feature,
                          value);
            return true;
          });
      if (!filled) return false;
    }
    if (!timed) continue;
    TreeMap& times = unit->features();
    times.SetString("filename", utterance->name());
    // Units run back to back. Each starts at the previous unit's end (0 for the first), mid and
    // phone_boundary sit at the right phoneme's start, and end is that phoneme's midpoint. The
    // last phoneme under "full_end_silence" ends at its own end instead. Example: sil 0-0.2, a
    // 0.2-0.3, b 0.3-0.5 gives sil-a 0, 0.2, 0.25 and a-b 0.25, 0.3, 0.4 (0.5 with full end).
    times.SetFloat("start", previous_end);
    if (phoneme->features().Contains("start")) {
      const float start = Time(phoneme, "start");
      times.SetFloat("mid", start);
      times.SetFloat("phone_boundary", start);
      const bool full_end =
          phoneme == phonemes.tail() && ParamIsTrue(params_, "full_end_silence");
      times.SetFloat("end", full_end ? Time(phoneme, "end")
                                     : (start + Time(phoneme, "end")) * 0.5f);
    } else {
      times.SetFloat("mid", 0.0f);
      times.SetFloat("phone_boundary", 0.0f);
      times.SetFloat("end", 0.0f);
    }
    // Taken before the silence cut below, which only moves the first unit's start or the last
    // unit's end, so the chain of starts is unaffected.
    previous_end = Time(unit, "end");
    if (!ParamIsTrue(params_, "silence_normalisation")) continue;
    const float boundary = Time(unit, "phone_boundary");
    // The first unit, after a leading "sil", keeps at most kEdgeSilence before the boundary: start
    // 0 and boundary 0.5 give start 0.4. Otherwise the unit into a trailing "sil" keeps at most
    // kEdgeSilence after it.
    if (left == phonemes.head() && left_name == "sil") {
      if (boundary - Time(unit, "start") > kEdgeSilence) {
        times.SetFloat("start", boundary - kEdgeSilence);
      }
    } else if (phoneme == phonemes.tail() && name == "sil" &&
               Time(unit, "end") - boundary > kEdgeSilence) {
      times.SetFloat("end", boundary + kEdgeSilence);
    }
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
