/*
 * Builds one text label per item of the utterance's specification stream and stores it as the
 * item's hmm_label. Each label starts with the item's phone or quinphone context. It then adds,
 * for every entry of the item's mf map in key order, a field made of a prefixed code from params'
 * hts_features and the sanitized value. CheckParams guards the params that Generate reads, and
 * unit_type decides whether names and keys are read in phone or diphone form.
 */
#include "engine/hmm/labels/hmm_label_generator.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/common/core/val.h"
#include "engine/ling_arch/item_features.h"

namespace speech {
namespace lyrra {
namespace {

const std::string& ItemName(const LinguisticItem* item) {
  // Every item is expected to carry a name feature.
  return item->features().Get("name")->GetString();
}

// The name of a neighbour, "sil" when there is none.
std::string NameOr(const LinguisticItem* item) {
  return item == nullptr ? "sil" : ItemName(item);
}

// Any other context, including none for the item itself, gets no prefix.
const char* ContextPrefix(const std::string& context) {
  if (context == "prev") return "p1";
  if (context == "next") return "n1";
  if (context == "prev_prev") return "p2";
  if (context == "next_next") return "n2";
  return "";
}

const char* LevelLetter(const std::string& level) {
  if (level == "syllable") return "s";
  if (level == "word") return "w";
  if (level == "phrase") return "p";
  if (level == "utterance") return "u";
  return "";
}

}  // namespace

std::string HmmLabelGenerator::FeatureCode(const std::string& context,
                                           const std::string& level,
                                           const std::string& code) {
  // For example, context prev, level syllable and code x give p1sx.
  return std::string(ContextPrefix(context)) + LevelLetter(level) + code;
}

std::vector<std::pair<std::string, const Val*>>
HmmLabelGenerator::SortedEntries(const TreeMap& map) {
  // The values stay pointers into the map and are valid only while it is unchanged.
  std::vector<std::pair<std::string, const Val*>> entries(
      map.features().begin(), map.features().end());
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return entries;
}

std::string HmmLabelGenerator::SanitizeValue(const std::string& value) {
  // For example, a-b#'c*? becomes a_b|~c.
  std::string clean = value;
  ReplaceAll(&clean, "#", "|");
  ReplaceAll(&clean, "-", "_");
  ReplaceAll(&clean, "'", "~");
  EraseAllOf(&clean, '*');
  EraseAllOf(&clean, '?');
  return clean;
}

std::string HmmLabelGenerator::PhoneContext(const LinguisticItem* item,
                                            bool phone_mode) {
  const LinguisticItem* prev = item->prev();
  const LinguisticItem* next = item->next();
  std::string p1 = NameOr(prev);
  std::string c = ItemName(item);
  std::string n1 = NameOr(next);
  // Diphone mode cuts a previous name before its dash, doubles the current name's dash and cuts a
  // next name after its dash: k-a, a-t and t-o give ^k-a__t+o=. Missing neighbours stay sil.
  if (!phone_mode) {
    if (prev != nullptr) p1 = SubstringBefore(p1, "-");
    ReplaceAll(&c, "-", "__");
    if (next != nullptr) n1 = SubstringAfter(n1, "-");
  }
  return "^" + p1 + "-" + c + "+" + n1 + "=";
}

std::string HmmLabelGenerator::QuinphoneContext(const LinguisticItem* item,
                                                bool phone_mode) {
  // Null when either step is missing, which gives sil below.
  const LinguisticItem* prev_prev =
      item->prev() == nullptr ? nullptr : item->prev()->prev();
  const LinguisticItem* next_next =
      item->next() == nullptr ? nullptr : item->next()->next();
  const std::string p2 =
      prev_prev == nullptr ? "sil" : SubstringBefore(ItemName(prev_prev), "-");
  std::string n2 = NameOr(next_next);
  if (!phone_mode && next_next != nullptr) n2 = SubstringAfter(n2, "-");
  // Wraps the phone context as <p2^p1-c+n1=n2>.
  return "<" + p2 + PhoneContext(item, phone_mode) + n2 + ">";
}

bool HmmLabelGenerator::CheckParams(const TreeMap& params) {
  if (!params.Contains("hts_features")) {
    LYRRA_LOG_ERROR("hts_features is missing");
    return false;
  }
  const Val& codes = *params.Get("hts_features");
  if (codes.type() != Val::FEATS) {
    LYRRA_LOG_ERROR("hts_features is not a map");
    return false;
  }
  if (!params.Contains("unit_type")) {
    LYRRA_LOG_ERROR("unit_type is missing");
    return false;
  }
  if (params.Get("unit_type")->type() != Val::STRING) {
    LYRRA_LOG_ERROR("unit_type is not a text");
    return false;
  }
  // Every code must be text, which Generate relies on when it reads the codes as strings.
  for (const auto& entry : codes.GetFeats()->features()) {
    if (entry.second->type() != Val::STRING) {
      LYRRA_LOG_ERROR("hts_features.%s is not a text", entry.first.c_str());
      return false;
    }
  }
  return true;
}

bool HmmLabelGenerator::Generate(const TreeMap& params,
                                 LinguisticUtterance* utterance) {
  // Checked again here: the tree may have changed since the voice loaded,
  // and the check is small beside the labels.
  if (!CheckParams(params)) return false;
  const TreeMap& codes = *params.Get("hts_features")->GetFeats();
  // Any unit type other than diphone means phone mode.
  const bool phone_mode = params.Get("unit_type")->GetString() != "diphone";
  const bool quinphone = params.IsTrue("hmm_quinphone_context");

  for (LinguisticItem* item = utterance->specification_stream()->head();
       item != nullptr; item = item->next()) {
    std::string label = quinphone ? QuinphoneContext(item, phone_mode)
                                  : PhoneContext(item, phone_mode);
    // Sorted keys: the same label on every run.
    for (const auto& entry :
         SortedEntries(*item->features().Get("mf")->GetFeats())) {
      const std::string& key = entry.first;
      std::string half;
      std::string rest = key;
      // Diphone keys carry a leading part before the first plus: left+syllable+prev+stress splits
      // into left, syllable, prev and stress. In phone mode the key starts at the level.
      if (!phone_mode) {
        half = SubstringBefore(key, "+");
        rest = SubstringAfter(key, "+");
      }
      if (rest == "phon_pos" || half == "phon_pos") continue;
      const std::string level = SubstringBefore(rest, "+");
      const std::string after_level = SubstringAfter(rest, "+");
      const std::string context = SubstringBefore(after_level, "+");
      const std::string feature = SubstringAfter(after_level, "+");
      // Names of the item and its direct neighbours are already in the context; only names two
      // away are kept.
      if ((feature == "name" || key == "name") && context != "next_next" &&
          context != "prev_prev") {
        continue;
      }
      // On this failure, items earlier in the stream keep the labels already set on them.
      if (!codes.Contains(feature)) {
        LYRRA_LOG_ERROR("No HMM mapping defined for feature \"%s\"",
                        feature.c_str());
        return false;
      }
      const std::string& code = codes.Get(feature)->GetString();
      // A code of phone_defs drops the feature from the label.
      if (code == "phone_defs") continue;
      std::string value = TextOf(*entry.second);
      // Joint values have each dash doubled before sanitizing, so a-b becomes a__b rather than
      // a_b.
      if (half == "joint") ReplaceAll(&value, "-", "__");
      label += "/" + FeatureCode(context, level, code);
      if (half == "left") label += "0";
      // For code x on the previous syllable with value 1, the field is /p1sx:1:, or /p1sx0:1: for
      // a left half.
      label += ":" + SanitizeValue(value) + ":";
    }
    item->features().SetString("hmm_label", label);
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
