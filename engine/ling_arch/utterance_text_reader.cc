// LinguisticBuilder::ReadUtteranceText: a timed utterance from one line per
// phoneme.

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/ling_arch/item_features.h"
#include "engine/ling_arch/linguistic_builder.h"

namespace speech {
namespace lyrra {
namespace {

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Whether `item` has the feature `name`; logs the line when not.
bool HasFeature(const LinguisticItem* item, const char* name,
                const std::string& line) {
  if (FindFeature(item, name) != nullptr) return true;
  LYRRA_LOG_ERROR("Feature '%s' not defined in \"%s\"", name, line.c_str());
  return false;
}

// Whether the phoneme's times, where given, are numbers, and a "start"
// comes with an "end" (the timed specification reads both); logs the line
// when not.
bool HasUsableTimes(const LinguisticItem* phoneme, const std::string& line) {
  for (const char* name : {"start", "end"}) {
    const Val* time = FindFeature(phoneme, name);
    if (time != nullptr && time->type() != Val::INT &&
        time->type() != Val::FLOAT) {
      LYRRA_LOG_ERROR("Feature '%s' is not a time in \"%s\"", name,
                      line.c_str());
      return false;
    }
  }
  return FindFeature(phoneme, "start") == nullptr ||
         HasFeature(phoneme, "end", line);
}

// Makes `daughter` the last daughter of `parent`. Items are appended in
// stream order, so a new last daughter follows the old one and is linked
// alone: SetLastDaughter would parent the whole range again on every line.
void LinkLast(LinguisticItem* parent, LinguisticItem* daughter) {
  LinguisticItem* last = parent->last_daughter();
  if (last == daughter) return;
  if (last == nullptr || daughter->prev() != last) {
    parent->SetLastDaughter(daughter);
    return;
  }
  LinguisticItem* first = parent->first_daughter();
  parent->SetLastDaughter(nullptr);
  parent->SetFirstDaughter(daughter);  // parents it and makes it the last
  parent->SetFirstDaughter(first);
}

}  // namespace

std::unique_ptr<LinguisticUtterance> LinguisticBuilder::ReadUtteranceText(
    const std::string& text, bool specification) const {
  std::unique_ptr<LinguisticUtterance> utterance(new LinguisticUtterance());
  const std::vector<std::string> lines = SplitString(text, '\n');
  if (lines.empty()) {
    LYRRA_LOG_ERROR("Utterance text without a name line");
    return nullptr;
  }
  std::string name = lines[0];
  StripQuotes(&name);
  utterance->set_name(name);

  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == ".") continue;
    LinguisticItem* phoneme = utterance->phoneme_stream()->AppendNew();
    if (Contains(line, "PHONEME") &&
        !ReadStreamSection("PHONEME", line, &phoneme->features())) {
      return nullptr;
    }
    // Text the builder cannot take is refused here rather than end the
    // process there: the text may come from outside.
    if (!HasUsableTimes(phoneme, line)) return nullptr;
    if (phoneme->features().Contains("end")) {
      const LinguisticItem* previous = phoneme->prev();
      const Val* previous_end = FindFeature(previous, "end");
      if (previous != nullptr && previous_end == nullptr) {
        LYRRA_LOG_ERROR("Feature 'end' not defined before \"%s\"",
                        line.c_str());
        return nullptr;
      }
      phoneme->features().SetFloat(
          "start", previous == nullptr ? 0.0f : previous_end->GetFloat());
    }
    LinguisticItem* phrase = utterance->phrase_stream()->tail();
    if (Contains(line, "PHRASE")) {
      phrase = utterance->phrase_stream()->AppendNew();
      if (!ReadStreamSection("PHRASE", line, &phrase->features()) ||
          !HasFeature(phrase, "name", line)) {
        return nullptr;
      }
    }
    LinguisticItem* token = utterance->token_stream()->tail();
    LinguisticItem* word = utterance->word_stream()->tail();
    if (Contains(line, "WORDID")) {
      token = utterance->token_stream()->AppendNew();
      word = utterance->word_stream()->AppendNew();
      if (!ReadStreamSection("WORDID", line, &word->features()) ||
          !HasFeature(word, "name", line)) {
        return nullptr;
      }
      token->features().Set("name", DeepCopy(*FindFeature(word, "name")));
    }
    if (phrase == nullptr || token == nullptr || word == nullptr) {
      LYRRA_LOG_ERROR("Utterance text must open a phrase and a word first: "
                      "\"%s\"",
                      line.c_str());
      return nullptr;
    }
    LinkLast(phrase, token);
    LinkLast(token, word);
    LinguisticItem* syllable = utterance->syllable_stream()->tail();
    if (Contains(line, "SYLLABLE")) {
      syllable = utterance->syllable_stream()->AppendNew();
      syllable->SetFirstDaughter(phoneme);
      if (!ReadStreamSection("SYLLABLE", line, &syllable->features()) ||
          !HasFeature(syllable, "stress", line)) {
        return nullptr;
      }
    }
    if (syllable != nullptr) {
      LinkLast(word, syllable);
      LinkLast(syllable, phoneme);
    }
    if (!specification) continue;
    // Diphone voices give every phoneme but the utterance's first a unit
    // (counting words here left the whole first word without units).
    const bool diphone = params_ != nullptr &&
                         params_->Contains("unit_type") &&
                         TextOf(*params_->Get("unit_type")) == "diphone";
    if (diphone && phoneme->prev() == nullptr) continue;
    LinguisticItem* unit = utterance->specification_stream()->AppendNew();
    phoneme->SetFirstDaughter(unit);
    phoneme->SetLastDaughter(unit);
    if (Contains(line, "SPECIFICATION") &&
        !ReadStreamSection("SPECIFICATION", line, &unit->features())) {
      return nullptr;
    }
  }
  if (specification && !MakeSpecification(utterance.get(), true)) {
    LYRRA_LOG_ERROR("Failed to create specification");
    return nullptr;
  }
  return utterance;
}

}  // namespace lyrra
}  // namespace speech
