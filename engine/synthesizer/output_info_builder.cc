/*
 * Fills an output_info::Utterance from the linguistic utterance: one token entry per token item,
 * and one word entry per word item with syllable and phoneme entries nested through daughter
 * links. An entry is appended even when its features are missing, so entry positions stay aligned
 * with item positions.
 */
#include "engine/synthesizer/output_info_builder.h"

#include "engine/common/core/logger.h"
#include "engine/ling_arch/item_features.h"

namespace speech {
namespace lyrra {
namespace {

// The integer feature `name` of `item` into *index; false when absent.
bool GetIndex(const LinguisticItem& item, const char* name, int32_t* index) {
  // An absent feature returns false, so the caller can warn and leave the entry's default.
  if (!item.features().Contains(name)) return false;
  // Offsets may be stored as float or int; a float is truncated toward zero, so 3.9 gives 3.
  const Val* value = item.features().Get(name);
  *index = value->type() == Val::FLOAT ? static_cast<int32_t>(value->GetFloat())
                                       : static_cast<int32_t>(value->GetInt());
  return true;
}

}  // namespace

bool OutputInfoBuilder::Build(const SynthesisOutput& output,
                              output_info::Utterance* info) {
  // Without an utterance there is nothing to add, and the call still reports success.
  if (output.utterance == nullptr) return true;
  const LinguisticUtterance& utterance = *output.utterance;
  int position = 0;
  for (const LinguisticItem* token = utterance.token_stream()->head();
       token != nullptr; token = token->next(), ++position) {
    // The entry is added before the phrase-break check, so a break token still takes a slot with
    // no fields set. Token entries therefore keep the same positions as the token items.
    output_info::Token* entry = info->add_token();
    if (token->features().IsTrue("phrase_break")) continue;
    int32_t index;
    if (GetIndex(*token, "start_char", &index)) {
      entry->mutable_start()->set_unicode_index(index);
    } else {
      LYRRA_LOG_WARNING("Missing 'start_char' field in token with index %d",
                        position);
    }
    if (GetIndex(*token, "end_char", &index)) {
      entry->mutable_end()->set_unicode_index(index);
    } else {
      LYRRA_LOG_WARNING("Missing 'end_char' field in token with index %d",
                        position);
    }
  }

  position = 0;
  for (const LinguisticItem* word = utterance.word_stream()->head();
       word != nullptr; word = word->next(), ++position) {
    output_info::Word* entry = info->add_word();
    if (word->parent() != nullptr) {
      // The parent token's position, which lines up with the token entries above because each
      // token item got one.
      entry->set_token_index(LinguisticItem::Index(word->parent()));
    } else {
      LYRRA_LOG_WARNING("Missing parent for word with index %d", position);
    }
    ForEachDaughter(word, [entry](const LinguisticItem* syllable) {
      output_info::Syllable* syllable_entry = entry->add_syllable();
      ForEachDaughter(syllable, [syllable_entry](const LinguisticItem* phone) {
        output_info::Phoneme* phoneme = syllable_entry->add_phoneme();
        // The end comes from the phoneme's first daughter unit. A phoneme with no unit, or whose
        // unit has no "end", keeps the field's default.
        const LinguisticItem* unit = phone->first_daughter();
        if (unit != nullptr && unit->features().Contains("end")) {
          phoneme->set_end_time_sec(unit->features().Get("end")->GetFloat());
        }
      });
    });
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
