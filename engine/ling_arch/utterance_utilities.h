// Operations on a whole LinguisticUtterance: specification items per
// phoneme, pause insertion, silence-phrase merging, utterance information
// and the spreading of word-level feature bundles.

#ifndef ENGINE_LING_ARCH_UTTERANCE_UTILITIES_H_
#define ENGINE_LING_ARCH_UTTERANCE_UTILITIES_H_

#include <string>

#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/linguistic_item.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {

// Gives every phoneme (but the first, with `skip_first`) one new
// specification item as its only daughter, in phoneme order. An empty
// phoneme stream is logged as an error.
void AddSpecificationItems(LinguisticUtterance* utterance, bool skip_first);

// Inserts the pause phoneme `pause` (an item in no stream, taken over by
// the utterance) after `phoneme`, with a new silence syllable (stress "0"),
// word ("sil", variant "1"), token ("phrase_break" true; only when the
// utterance has tokens) and phrase ("sil") above it. A pause inside a
// phrase splits it: the words after the pause go to a new phrase named
// "phrase". When the pause makes two silence phrases adjacent they are
// merged. Logs "No elements" and does nothing when `phoneme` lacks a
// level above it.
void InsertPause(LinguisticUtterance* utterance, LinguisticItem* phoneme,
                 LinguisticItem* pause);

// Merges the first two adjacent phrases named "sil": the later one takes
// the earlier one's "end" and the features it lacks, and the earlier one is
// deleted with everything below it. Every phrase passed before the pair
// must have a "name" (a missing one ends the process). True.
bool MergeSilencePhrases(LinguisticUtterance* utterance);

// "" gives the dump (LinguisticUtterance::ToString); "specifications" one
// " / SPECIFICATION <features> ;\n" line per specification item and a
// final "."; "text" the token names, each followed by a blank, and ".\n".
// Any other type logs a warning and gives "".
std::string GetUtteranceInformation(const LinguisticUtterance& utterance,
                                    const std::string& type);

// For every word but the first that holds the nested map `name`, merges its
// parts into the levels they describe: "phrase" into the phrase above the
// word, "word" into the word itself, "syllable" and "phoneme" (maps of
// positions "0", "1", ... within the word) into the word's syllables and
// phonemes. Each part is removed once merged, and an emptied bundle is
// removed from the word. Parts whose level is missing are kept.
void DistributeWordFeatures(const std::string& name,
                            LinguisticUtterance* utterance);

// With `last` null: merges `source` into the nested map `name` of `first`
// (made when absent). Otherwise, for the items first..last of a stream
// numbered from 0, merges source's nested map "<i>" into item i's map
// `name`. Nothing happens when `last` does not follow `first`.
void MergeFeatureBundle(const std::string& name, const TreeMap& source,
                        LinguisticItem* first, LinguisticItem* last);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_LING_ARCH_UTTERANCE_UTILITIES_H_
