/*
 * Init checks the voice parameters once; after that, a diphone name can be expanded into candidate
 * names. GetFallbackPhonemes lists a phone and its fallbacks, and FindFallbackUnits crosses the
 * left and right lists. Neither lookup checks the map again, so both rely on a successful Init.
 */
#include "engine/unit_selection/core/diphone_fallback.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {
namespace {

constexpr char kFallbackMap[] = "phoneme_fallback_map";

}  // namespace

bool DiphoneFallback::Init() {
  if (!params_->Contains("unit_type") || !params_->Contains(kFallbackMap)) {
    return false;
  }
  // The parameters come from the page: a map of another kind is refused.
  if (params_->Get(kFallbackMap)->type() != Val::FEATS) {
    LYRRA_LOG_ERROR("Parameter '%s' is not a section", kFallbackMap);
    return false;
  }
  const Val* unit_type = params_->Get("unit_type");
  // A unit_type other than the string "diphone", including a value that is not a string, leaves
  // is_diphone false while Init still succeeds.
  is_diphone_ =
      unit_type->type() == Val::STRING && unit_type->GetString() == "diphone";
  initialised_ = true;
  return true;
}

void DiphoneFallback::GetFallbackPhonemes(
    const std::string& phone, std::vector<std::string>* out) const {
  // Not checked here, because Init has already made sure the map exists and is a nested map.
  const TreeMap* map = params_->Get(kFallbackMap)->GetFeats();
  out->push_back(phone);
  if (!map->Contains(phone)) return;
  const Val* fallbacks = map->Get(phone);
  // An entry of another kind counts as no fallbacks; the phone itself is already in the list.
  if (fallbacks->type() != Val::STRING_LIST) return;
  const std::vector<std::string>& list = *fallbacks->GetStringList();
  out->insert(out->end(), list.begin(), list.end());
}

bool DiphoneFallback::FindFallbackUnits(const std::string& unit_name,
                                        std::vector<std::string>* out) const {
  const std::vector<std::string> phones = SplitString(unit_name, '-');
  // The tests show that empty pieces are dropped. "a--t" and "-t-a" pass as two phones, while "at"
  // and "a-t-a" do not.
  if (phones.size() != 2) {
    LYRRA_LOG_ERROR("Current unit is not a diphone (%s)", unit_name.c_str());
    return false;
  }
  std::vector<std::string> left, right;
  GetFallbackPhonemes(phones[0], &left);
  GetFallbackPhonemes(phones[1], &right);
  // Cleared only after the name is accepted, so a refused name leaves `out` as it was.
  out->clear();
  // Left-major order. With a -> e, o and t -> d, "a-t" gives a-t, a-d, e-t, e-d, o-t, o-d.
  for (const std::string& l : left) {
    for (const std::string& r : right) out->push_back(l + "-" + r);
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
