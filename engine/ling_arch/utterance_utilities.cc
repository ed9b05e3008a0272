/*
 * Edits the item hierarchy of a LinguisticUtterance, whose phrase, optional token, word, syllable,
 * phoneme and specification streams are linked through parent() and first and last daughters. It
 * adds one specification item under each phoneme and inserts a silence pause after a phoneme as
 * its own phrase, splitting the phrase it falls inside and merging silence phrases that end up
 * adjacent. It spreads feature bundles held on words onto their phrase, syllables and phonemes,
 * and renders utterance information as text.
 */
#include "engine/ling_arch/utterance_utilities.h"

#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/ling_arch/item_features.h"

namespace speech {
namespace lyrra {
namespace {

// True only when "name" exists, is a string and matches, so a name of another type counts as no
// match instead of being read as a string.
bool HasName(const LinguisticItem* item, const char* name) {
  const TreeMap::FeatureMap& features = item->features().features();
  const auto it = features.find("name");
  return it != features.end() && it->second->type() == Val::STRING &&
         it->second->GetString() == name;
}

// The name's text; the item must have one.
std::string NameOf(const LinguisticItem* item) {
  return RequiredText(item, "name");
}

// The map holds value pointers, so the value is deleted before its entry is erased. A missing name
// does nothing.
void RemoveFeature(TreeMap* features, const std::string& name) {
  const auto it = features->features().find(name);
  if (it == features->features().end()) return;
  delete it->second;
  features->features().erase(it);
}

// Gives the parent exactly one daughter by setting both its first and last daughter to the same
// item.
void MakeOnlyDaughter(LinguisticItem* parent, LinguisticItem* daughter) {
  parent->SetFirstDaughter(daughter);
  parent->SetLastDaughter(daughter);
}

// The syllable, word, token and phrase above `phoneme`. Without a token
// level the word's parent is the phrase. False when a level is missing.
struct Levels {
  LinguisticItem* syllable = nullptr;
  LinguisticItem* word = nullptr;
  LinguisticItem* token = nullptr;
  LinguisticItem* phrase = nullptr;
};

// Follows parent links upward and fills the levels as it goes, so on false some fields may already
// be set. With tokens the chain is phoneme, syllable, word, token, phrase; without them the word's
// parent is stored as the phrase and token stays null.
bool Climb(const LinguisticItem* phoneme, bool has_tokens, Levels* levels) {
  if (phoneme == nullptr) return false;
  levels->syllable = phoneme->parent();
  if (levels->syllable == nullptr) return false;
  levels->word = levels->syllable->parent();
  if (levels->word == nullptr) return false;
  LinguisticItem* above_word = levels->word->parent();
  if (has_tokens) {
    levels->token = above_word;
    if (levels->token == nullptr) return false;
    above_word = levels->token->parent();
  }
  levels->phrase = above_word;
  return levels->phrase != nullptr;
}

}  // namespace

// Appends a new specification item for each phoneme and makes it that phoneme's only daughter, so
// specifications keep phoneme order. With skip_first the head phoneme gets none, and an utterance
// of one phoneme then gets none at all.
void AddSpecificationItems(LinguisticUtterance* utterance, bool skip_first) {
  LinguisticItem* phoneme = utterance->phoneme_stream()->head();
  if (phoneme == nullptr) {
    LYRRA_LOG_ERROR("There are no phonemes in the utterance");
    return;
  }
  if (skip_first) phoneme = phoneme->next();
  for (; phoneme != nullptr; phoneme = phoneme->next()) {
    MakeOnlyDaughter(phoneme, utterance->specification_stream()->AppendNew());
  }
}

void InsertPause(LinguisticUtterance* utterance, LinguisticItem* phoneme,
                 LinguisticItem* pause) {
  // Without tokens the words hang directly under their phrases.
  const bool has_tokens = utterance->token_stream()->head() != nullptr;
  Levels here;
  if (!Climb(phoneme, has_tokens, &here)) {
    LYRRA_LOG_ERROR("No elements");
    return;
  }
  Levels after;
  LinguisticItem* next_phrase = nullptr;
  // The next phoneme's phrase tells whether the pause falls inside a phrase (same phrase, so it is
  // split) or at its end. With no next phoneme, or a missing level, next_phrase stays null and
  // nothing is split.
  if (Climb(phoneme->next(), has_tokens, &after)) next_phrase = after.phrase;

  LinguisticItem* phrase = here.phrase;
  // Decided before anything is inserted. If this phrase is silence, the new silence phrase lands
  // right after it; if the next phrase is silence and the pause ends this phrase, the new one
  // lands right before it. Either way two silence phrases become adjacent. When the phrase is
  // split instead, the second half sits between them.
  const bool merge =
      HasName(phrase, "sil") ||
      (phrase->next() != nullptr && HasName(phrase->next(), "sil") &&
       phrase != next_phrase);

  utterance->phoneme_stream()->InsertAfter(phoneme, pause);

  LinguisticStream* syllables = utterance->syllable_stream();
  // Each new item is inserted right after the matching level above the phoneme, so every stream
  // stays in order. The syllable gets stress "0", the word gets name "sil" and variant "1", and
  // the token is marked as a phrase break.
  LinguisticItem* syllable = new LinguisticItem(syllables);
  syllable->features().SetStringAtKey("stress", "0");
  syllables->InsertAfter(here.syllable, syllable);

  LinguisticStream* words = utterance->word_stream();
  LinguisticItem* word = new LinguisticItem(words);
  word->features().SetStringAtKey("name", "sil");
  word->features().SetStringAtKey("variant", "1");
  words->InsertAfter(here.word, word);

  LinguisticItem* token = nullptr;
  if (has_tokens) {
    LinguisticStream* tokens = utterance->token_stream();
    token = new LinguisticItem(tokens);
    token->features().Set("phrase_break", Val::NewBool(true));
    tokens->InsertAfter(here.token, token);
  }

  LinguisticStream* phrases = utterance->phrase_stream();
  LinguisticItem* silence = new LinguisticItem(phrases);
  silence->features().SetStringAtKey("name", "sil");
  phrases->InsertAfter(phrase, silence);

  // Each new item gets the one below it as its only daughter. The silence phrase holds the token
  // when there is one, otherwise the word.
  MakeOnlyDaughter(syllable, pause);
  MakeOnlyDaughter(word, syllable);
  LinguisticItem* top = has_tokens ? token : word;
  if (has_tokens) MakeOnlyDaughter(token, word);
  MakeOnlyDaughter(silence, top);

  // Example: phrase P holds w1 and w2 and the pause follows w1's last phoneme. P then ends at w1
  // (or its token), the silence phrase holds the pause's word, and a new phrase named "phrase"
  // runs from the item after the pause's top item to P's old last daughter.
  if (phrase == next_phrase) {
    LinguisticItem* old_last = phrase->last_daughter();
    phrase->SetLastDaughter(has_tokens ? here.token : here.word);
    LinguisticItem* second = new LinguisticItem(phrases);
    second->features().SetStringAtKey("name", "phrase");
    phrases->InsertAfter(silence, second);
    // The second half holds what followed the pause in the old phrase,
    // which also works when that phrase was the utterance's last.
    second->SetFirstDaughter(top->next());
    second->SetLastDaughter(old_last);
  }

  // Merging comes last, once the new silence phrase sits beside the other one.
  if (merge) MergeSilencePhrases(utterance);
}

// Merges only the first adjacent pair of phrases both named "sil" and keeps the second. The second
// gets each feature of the first that it lacks, plus the first's "end" where both have one, and
// then the first is deleted with everything below it. NameOf needs every phrase it reaches to have
// a name.
bool MergeSilencePhrases(LinguisticUtterance* utterance) {
  LinguisticItem* first = utterance->phrase_stream()->head();
  for (; first != nullptr && first->next() != nullptr; first = first->next()) {
    if (NameOf(first) == "sil" && NameOf(first->next()) == "sil") break;
  }
  // No pair was found, including an empty stream or a single phrase, so true is returned with
  // nothing changed.
  if (first == nullptr || first->next() == nullptr) return true;
  LinguisticItem* second = first->next();
  TreeMap& kept = second->features();
  for (const auto& entry : first->features().features()) {
    const bool kept_has = kept.features().count(entry.first) != 0;
    if (entry.first == "end" && kept_has) {
      kept.SetFloat("end", entry.second->GetFloat());
    } else if (!kept_has) {
      kept.Set(entry.first, DeepCopy(*entry.second));
    }
  }
  // Every item below the merged phrase goes with it, not only the chain of
  // first daughters, which would leak the others.
  DeleteWithDaughters(first);
  return true;
}

// An empty type gives the full dump. "specifications" gives one line per specification item ending
// in ".", and "text" gives the token names each followed by a space and then ".\n", so tokens the
// and cat give "the cat .\n". Any other type logs a warning and returns "".
std::string GetUtteranceInformation(const LinguisticUtterance& utterance,
                                    const std::string& type) {
  if (type.empty()) return utterance.ToString();
  std::string text;
  if (type == "specifications") {
    for (const LinguisticItem* item = utterance.specification_stream()->head();
         item != nullptr; item = item->next()) {
      text += " / SPECIFICATION " + item->features().ToString() + " ;\n";
    }
    return text + ".";
  }
  if (type == "text") {
    for (const LinguisticItem* token = utterance.token_stream()->head();
         token != nullptr; token = token->next()) {
      text += NameOf(token) + " ";
    }
    return text + ".\n";
  }
  LYRRA_LOG_WARNING("unrecognized information type `%s`", type.c_str());
  return "";
}

// With no last item, the whole source is merged into the bundle `name` on first. Otherwise source
// entries keyed "0", "1", ... go to the items counted from first along next links. For example,
// with items s1 and s2 and a source holding only "1", only s2 is changed. Entries that are not
// maps are skipped.
void MergeFeatureBundle(const std::string& name, const TreeMap& source,
                        LinguisticItem* first, LinguisticItem* last) {
  if (first == nullptr) return;
  if (last == nullptr) {
    TreeMap* target = first->features().AddFeats(name);
    if (target != nullptr) target->Merge(source);
    return;
  }
  std::vector<LinguisticItem*> items;
  for (LinguisticItem* item = first; item != nullptr; item = item->next()) {
    items.push_back(item);
    if (item == last) break;
  }
  // If the walk from first ran out without reaching last, nothing is merged at all.
  if (items.back() != last) return;
  for (size_t i = 0; i < items.size(); ++i) {
    const auto it = source.features().find(IntToString(static_cast<int>(i)));
    if (it == source.features().end() || it->second->type() != Val::FEATS) {
      continue;
    }
    TreeMap* target = items[i]->features().AddFeats(name);
    if (target != nullptr) target->Merge(*it->second->GetFeats());
  }
}

// Starts at the second word, so a bundle on the head word is left in place. For each word holding
// bundle `name`, its "phrase" part goes to the word's grandparent, "word" to the word itself,
// "syllable" to the word's syllable range and "phoneme" to the phonemes from its first syllable's
// first to its last syllable's last.
void DistributeWordFeatures(const std::string& name,
                            LinguisticUtterance* utterance) {
  const LinguisticItem* head = utterance->word_stream()->head();
  if (head == nullptr) return;
  for (LinguisticItem* word = head->next(); word != nullptr;
       word = word->next()) {
    const auto found = word->features().features().find(name);
    if (found == word->features().features().end()) continue;
    if (found->second->type() != Val::FEATS) {
      LYRRA_LOG_ERROR("Feature bundle \"%s\" is not a map", name.c_str());
      continue;
    }
    TreeMap* bundle = found->second->GetFeats();
    const auto merge_part = [&](const char* part, LinguisticItem* first,
                                LinguisticItem* last, bool range) {
      const auto it = bundle->features().find(part);
      if (it == bundle->features().end()) return;
      // A part with nowhere to go, or one that is not a map, is logged and left in the bundle.
      if (first == nullptr || (range && last == nullptr) ||
          it->second->type() != Val::FEATS) {
        LYRRA_LOG_ERROR("Cannot place the \"%s\" part of \"%s\"", part,
                        name.c_str());
        return;
      }
      // A copy, since the "word" part is merged into the bundle holding it.
      TreeMap source;
      source.CopyFrom(*it->second->GetFeats());
      MergeFeatureBundle(name, source, first, last);
      // Each part is removed only once it has been placed, so it is never merged twice.
      RemoveFeature(bundle, part);
    };
    LinguisticItem* token = word->parent();
    merge_part("phrase", token == nullptr ? nullptr : token->parent(), nullptr,
               false);
    merge_part("word", word, nullptr, false);
    LinguisticItem* first_syllable = word->first_daughter();
    LinguisticItem* last_syllable = word->last_daughter();
    merge_part("syllable", first_syllable, last_syllable, true);
    merge_part("phoneme",
               first_syllable == nullptr ? nullptr
                                         : first_syllable->first_daughter(),
               last_syllable == nullptr ? nullptr
                                        : last_syllable->last_daughter(),
               true);
    // The word's bundle is dropped only when every part has been placed.
    if (bundle->features().empty()) RemoveFeature(&word->features(), name);
  }
}

}  // namespace lyrra
}  // namespace speech
