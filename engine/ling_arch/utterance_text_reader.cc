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
    // Missing names and times refuse the text rather than end the process:
    // the text may come from outside.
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
      if (!ReadStreamSection("PHRASE", line, &phrase->features())) {
        return nullptr;
      }
    }
    LinguisticItem* token = utterance->token_stream()->tail();
    LinguisticItem* word = utterance->word_stream()->tail();
    if (Contains(line, "WORDID")) {
      token = utterance->token_stream()->AppendNew();
      word = utterance->word_stream()->AppendNew();
      if (!ReadStreamSection("WORDID", line, &word->features())) return nullptr;
      const Val* word_name = FindFeature(word, "name");
      if (word_name == nullptr) {
        LYRRA_LOG_ERROR("Feature 'name' not defined in \"%s\"", line.c_str());
        return nullptr;
      }
      token->features().Set("name", new Val(*word_name));
    }
    if (phrase == nullptr || token == nullptr || word == nullptr) {
      LYRRA_LOG_ERROR("Utterance text must open a phrase and a word first: "
                      "\"%s\"",
                      line.c_str());
      return nullptr;
    }
    phrase->SetLastDaughter(token);
    token->SetLastDaughter(word);
    LinguisticItem* syllable = utterance->syllable_stream()->tail();
    if (Contains(line, "SYLLABLE")) {
      syllable = utterance->syllable_stream()->AppendNew();
      syllable->SetFirstDaughter(phoneme);
      word->SetLastDaughter(syllable);
      if (!ReadStreamSection("SYLLABLE", line, &syllable->features())) {
        return nullptr;
      }
    }
    if (syllable != nullptr) {
      word->SetLastDaughter(syllable);
      syllable->SetLastDaughter(phoneme);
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
