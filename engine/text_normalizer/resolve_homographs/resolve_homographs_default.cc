/*
 * Chooses one reading for each "HOM" word by trying context rules in a fixed order, then a default
 * table keyed by spelling. Setup checks the three required tables and stores the optional ones as
 * pointers that stay null when absent. Over a combined lexicon, Setup also logs where the defaults
 * and the lexicon's homographs disagree. Process walks the word stream and, for each ambiguous
 * word, tries the proper-noun sets, the adjacent word lists and the neighbours' semiotic classes
 * per candidate, taking the first match. Spellings and table keys differ only in "'" versus
 * "_apos_", which ToKey and FromKey convert.
 */
#include "engine/text_normalizer/resolve_homographs/resolve_homographs_default.h"

#include <algorithm>
#include <map>

#include "engine/common/core/feature_reads.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/ling_arch/item_features.h"
#include "engine/common/core/log_text.h"
#include "engine/text_normalizer/core/normalizer_items.h"
#include "engine/text_normalizer/resolve_homographs/homograph_words.h"

namespace speech {
namespace lyrra {
namespace {

namespace n = normalizer;
namespace h = homographs;

constexpr char kApostrophe[] = "_apos_";

// For example, "it's" becomes the key "it_apos_s".
std::string ToKey(std::string spelling) {
  ReplaceAll(&spelling, "'", kApostrophe);
  return spelling;
}

// Turns "it_apos_s" back into "it's", so default keys can be compared with the lexicon's
// spellings.
std::string FromKey(std::string key) {
  ReplaceAll(&key, kApostrophe, "'");
  return key;
}

bool Contains(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

bool ResolveHomographsDefault::Setup() {
  // The tables are checked in this order, so only the first missing one is logged and Setup stops
  // there.
  const struct {
    const char* path;
    const char* message;
  } kRequired[] = {
      {"text_norm.homographs.default",
       "Textnorm params missing homograph defaults definitions"},
      {"text_norm.homographs.follow_proper",
       "Textnorm params does not contain definitions of follow_propervariants "
       "textnorm.homographs.follow_proper = { \"saint\", \"...\" }"},
      {"text_norm.homographs.before_proper",
       "Textnorm params does not contain definitions of before_propervariants "
       "textnorm.homographs.before_proper = { \"street\", \"...\" }"},
  };
  for (const auto& required : kRequired) {
    if (!params()->HasPath(required.path)) {
      LYRRA_LOG_ERROR("%s", required.message);
      return false;
    }
  }
  // The optional tables are read from the same subtree; an absent one stays null, and every
  // matcher treats null as having no rule.
  const TreeMap& table = *params()->GetPath("text_norm.homographs")->GetFeats();
  // A default table that is not a feature set holds no readings.
  default_map_ = FindFeats(table, "default");
  for (const std::string& id : ListTexts(FindValue(table, "follow_proper"))) {
    follow_proper_.insert(id);
  }
  for (const std::string& id : ListTexts(FindValue(table, "before_proper"))) {
    before_proper_.insert(id);
  }
  before_word_ = FindFeats(table, "before_word");
  follow_word_ = FindFeats(table, "follow_word");
  before_semclass_ = FindFeats(table, "before_semclass");
  follow_semclass_ = FindFeats(table, "follow_semclass");
  // Only a lexicon whose type is combined gets the mismatch warnings; another type code gets none,
  // even with the same entries.
  if (lexicon() != nullptr && lexicon()->type() == kLexiconTypeCombined) {
    WarnAboutLexicon();
  }
  return true;
}

void ResolveHomographsDefault::WarnAboutLexicon() const {
  const std::map<std::string, std::vector<std::string>> homographs =
      lexicon()->FindHomographs();
  // First pass, in the map's spelling order: each lexicon homograph whose spelling, in key form,
  // has no default warns; without a default table, every one warns.
  for (const auto& entry : homographs) {
    if (default_map_ == nullptr ||
        FindValue(*default_map_, ToKey(entry.first)) == nullptr) {
      LYRRA_LOG_WARNING(
          "Homograph [%s] found in lexicon which has no default rule in text "
          "norm",
          entry.first.c_str());
    }
  }
  if (default_map_ == nullptr) return;
  // The table's own order is its hash order; sorted, the warnings come
  // out the same on every run.
  std::map<std::string, std::string> defaults;
  for (const auto& entry : default_map_->features()) {
    defaults[entry.first] = TextOf(*entry.second);
  }
  for (const auto& entry : defaults) {
    // Second pass: each default whose spelling is not a lexicon homograph warns, for example a
    // default for a word with one reading.
    if (homographs.count(FromKey(entry.first)) == 0) {
      LYRRA_LOG_WARNING(
          "Default text norm rule found [%s], but this is not a homograph in "
          "the lexicon",
          entry.first.c_str());
    }
  }
  // Third pass, per spelling: having no word IDs warns, and a reading outside its IDs warns too,
  // so a spelling unknown to the lexicon gets both warnings. Because the passes are separate
  // loops, all second-pass warnings come before any of these.
  for (const auto& entry : defaults) {
    const std::string spelling = FromKey(entry.first);
    const std::vector<std::string> ids =
        lexicon()->GetWordIdsForSpelling(spelling);
    if (ids.empty()) {
      LYRRA_LOG_WARNING(
          "Default homograph list contains a spelling [%s] for which there is "
          "no lexicon match",
          spelling.c_str());
    }
    if (!Contains(ids, entry.second)) {
      LYRRA_LOG_WARNING(
          "Default homograph for spelling [%s] contains a wordid [%s] which "
          "does not have this as a spelling",
          spelling.c_str(), entry.second.c_str());
    }
  }
}

// A loop, not a recursion: a long run of full stops must not exhaust the
// stack.
const LinguisticItem* ResolveHomographsDefault::NearestWord(
    const LinguisticItem* word, Direction direction) {
  // For example, in "dr", ".", "road" the next item after dr is the "."; its token is named "."
  // and has no phrase break, so the walk goes on and returns road. A "," or a break on the "."
  // returns null.
  const LinguisticItem* neighbour =
      direction == kNext ? word->next() : word->prev();
  while (neighbour != nullptr) {
    const std::string type = TextOf(*neighbour->features().Get(n::kType));
    const LinguisticItem* token = neighbour->parent();
    // Anything but punctuation, or punctuation with no token above it, counts as the word.
    if (type != n::kTypePunct || token == nullptr) return neighbour;
    // The break is checked before the name, so a "." that ends a phrase still stops the walk.
    if (token->features().IsTrue(n::kPhraseBreak)) return nullptr;
    const std::string name = TextOf(*token->features().Get(n::kName));
    if (name != "." && name != ":") return nullptr;
    neighbour = direction == kNext ? neighbour->next() : neighbour->prev();
  }
  return nullptr;
}

bool ResolveHomographsDefault::WordInList(const std::vector<std::string>& list,
                                          const LinguisticItem* word) {
  const TreeMap& features = word->features();
  // When a spelling is present it is the only thing matched: a word named "yesterday" but spelt
  // "other" does not match a list holding "yesterday".
  if (const Val* spelling = FindValue(features, n::kSpelling)) {
    return Contains(list, TextOf(*spelling));
  }
  if (const Val* name = FindValue(features, n::kName)) {
    return Contains(list, TextOf(*name));
  }
  return false;
}

int ResolveHomographsDefault::MatchWordContext(
    const LinguisticItem* word,
    const std::vector<std::string>& candidates) const {
  // Uses the immediate neighbours, not NearestWord, so adjacent punctuation can be matched. For
  // each candidate, the next word is tried before the previous one, and the first candidate
  // matching either wins; the result is -1 when none does.
  for (size_t i = 0; i < candidates.size(); ++i) {
    const Val* before = before_word_ == nullptr
                            ? nullptr
                            : FindValue(*before_word_, candidates[i]);
    if (before != nullptr && word->next() != nullptr &&
        WordInList(ListTexts(before), word->next())) {
      return static_cast<int>(i);
    }
    const Val* follow = follow_word_ == nullptr
                            ? nullptr
                            : FindValue(*follow_word_, candidates[i]);
    if (follow != nullptr && word->prev() != nullptr &&
        WordInList(ListTexts(follow), word->prev())) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool ResolveHomographsDefault::NeighbourHasSemclass(
    const LinguisticItem* word, const std::string& candidate,
    const TreeMap* map, Direction direction) {
  // A missing table, or a candidate without an entry in it, never matches.
  const Val* classes = map == nullptr ? nullptr : FindValue(*map, candidate);
  if (classes == nullptr) return false;
  const LinguisticItem* neighbour = NearestWord(word, direction);
  if (neighbour == nullptr) return false;
  const Val* semiotic_class =
      FindValue(neighbour->features(), n::kSemioticClass);
  return semiotic_class != nullptr &&
         Contains(ListTexts(classes), TextOf(*semiotic_class));
}

int ResolveHomographsDefault::MatchSemclassContext(
    const LinguisticItem* word,
    const std::vector<std::string>& candidates) const {
  // before_semclass looks at the nearest word after, follow_semclass at the nearest word before;
  // the first candidate matching either wins.
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (NeighbourHasSemclass(word, candidates[i], before_semclass_, kNext) ||
        NeighbourHasSemclass(word, candidates[i], follow_semclass_,
                             kPrevious)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool ResolveHomographsDefault::Process(SynthesisOutput* output) {
  if (output->utterance == nullptr) return true;
  int position = 0;
  for (LinguisticItem* word = output->utterance->word_stream()->head();
       word != nullptr; word = word->next(), ++position) {
    TreeMap& features = word->features();
    if (TextOf(*features.Get(n::kName)) != n::kWordHomograph) continue;
    std::vector<std::string> candidates;
    // An empty list has no candidate to choose or fall back on.
    if (!h::Candidates(*word, position, &candidates)) continue;

    const LinguisticItem* previous = NearestWord(word, kPrevious);
    const LinguisticItem* next = NearestWord(word, kNext);
    // For example, after a proper noun with a common word next, only use_follow holds; with no
    // word on either side, both hold; between two common words, neither does. A word whose next
    // word is cut off by a comma, with a common word before it, gets use_follow.
    const bool use_follow =
        (previous != nullptr &&
         (previous->features().Contains(n::kProper) || next == nullptr)) ||
        (previous == nullptr && next == nullptr);
    const bool use_before =
        (next != nullptr &&
         (next->features().Contains(n::kProper) || previous == nullptr)) ||
        (next == nullptr && previous == nullptr);
    int chosen = -1;
    // The first candidate found in an applicable set wins: standing alone, candidates x and
    // dr_doctor give dr_doctor, since x is in neither set.
    for (size_t i = 0; i < candidates.size() && chosen < 0; ++i) {
      if ((use_follow && follow_proper_.count(candidates[i]) != 0) ||
          (use_before && before_proper_.count(candidates[i]) != 0)) {
        chosen = static_cast<int>(i);
      }
    }
    // Each later rule runs only when the earlier ones matched nothing.
    if (chosen < 0) chosen = MatchWordContext(word, candidates);
    if (chosen < 0) chosen = MatchSemclassContext(word, candidates);
    if (chosen >= 0) {
      features.SetString(n::kName, candidates[chosen]);
      continue;
    }
    const Val* spelling = FindValue(features, n::kSpelling);
    if (spelling == nullptr) {
      // The word's features are the page's: they go to debug lines only.
      LogError("word %d does not contain spelling field", position);
      LYRRA_LOG_DEBUG("word does not contain spelling field  %s",
                      LogText(features.ToString()).c_str());
      // Returning here leaves every later ambiguous word in the stream unresolved.
      return false;
    }
    const std::string key = ToKey(TextOf(*spelling));
    const Val* reading =
        default_map_ == nullptr ? nullptr : FindValue(*default_map_, key);
    if (reading != nullptr) {
      features.SetString(n::kName, TextOf(*reading));
    } else {
      LogWarning("Textnorm params does not contain default homographs for "
                 "word %d", position);
      LYRRA_LOG_DEBUG(
          "Textnorm params does not contain default homographs for %s",
          LogText(key).c_str());
      // Candidates already ensured the list is not empty, so a first candidate exists.
      features.SetString(n::kName, candidates[0]);
    }
  }
  return true;
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(ResolveHomographsDefault);

}  // namespace lyrra
}  // namespace speech
