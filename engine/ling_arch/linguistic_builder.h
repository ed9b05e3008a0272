// LinguisticBuilder: turns a word-level linguistic utterance into the full
// structure the synthesizers consume.
//
// For every word it finds the pronunciation (the word's own "pron", or the
// user or main lexicon entry for the word id and variant), splits it into
// syllables (at "." tokens) and phonemes, and moves stress markers off the
// phone names into the syllables' "stress". It then gives every phoneme a
// specification item (every phoneme but the first for diphone voices) and
// fills it: unit name, "phone_num", and the context features of the
// voice's "specification" definition in the nested map "mf", each stored
// under "<relation>+<position>+<feature>" ("<side>+..." for diphones).
//
// The builder borrows everything it points to and keeps no state between
// calls; one is made per utterance or text operation.
//
// Parameters read: "language", "unit_type", "specification", "stress",
// "silence_normalisation", "full_end_silence".
//
// Text forms (see word_id_text.cc and utterance_text_reader.cc):
//  - WordID text: one line per word of stream sections
//      "/ WORDID name \"cat\" ; variant \"1\" ; / PHRASE name \"p\" ; "
//    after the header lines "GlosswayFile WordID" and "Version 01".
//  - Utterance text: the utterance name, then one line per phoneme with
//    PHONEME, PHRASE, WORDID, SYLLABLE and SPECIFICATION sections.

#ifndef ENGINE_LING_ARCH_LINGUISTIC_BUILDER_H_
#define ENGINE_LING_ARCH_LINGUISTIC_BUILDER_H_

#include <memory>
#include <string>

#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/linguistic_attributes.h"
#include "engine/ling_arch/linguistic_utterance.h"
#include "engine/phonology/lexicon/lexicon.h"

namespace speech {
namespace lyrra {

class LinguisticBuilder {
 public:
  LinguisticBuilder() = default;
  LinguisticBuilder(const TreeMap* params, const LinguisticAttributes* attributes)
      : params_(params), attributes_(attributes) {}
  LinguisticBuilder(const TreeMap* params, const Lexicon* lexicon,
                    const LinguisticAttributes* attributes)
      : params_(params), lexicon_(lexicon), attributes_(attributes) {}
  LinguisticBuilder(const TreeMap* params, const Lexicon* lexicon,
                    const Lexicon* user_lexicon,
                    const LinguisticAttributes* attributes)
      : params_(params),
        lexicon_(lexicon),
        user_lexicon_(user_lexicon),
        attributes_(attributes) {}
  LinguisticBuilder(const LinguisticBuilder&) = delete;
  LinguisticBuilder& operator=(const LinguisticBuilder&) = delete;
  virtual ~LinguisticBuilder() = default;

  // Appends the syllables and phonemes of `word` (an item of the word
  // stream with "name" and either "pron" or "variant"). False, with an
  // error, when no pronunciation is found.
  virtual bool BuildWord(LinguisticUtterance* utterance, LinguisticItem* word);

  // `phone` without its stress marker (the last stress-map entry, in code
  // order, found in it); the marker becomes the syllable's "stress". "sil"
  // gives the stress "sil".
  std::string StripStress(const std::string& phone, TreeMap* syllable) const;

  // Copies the word features named in the comma-separated `names` onto
  // every specification item under each word. True.
  bool CopyWordFeaturesToSpecifications(const std::string& names,
                                        LinguisticUtterance* utterance) const;

  // BuildWord for every word, specification items, then MakeSpecification.
  bool BuildFromWords(LinguisticUtterance* utterance);
  // The diphone or phone specification, by "unit_type".
  bool MakeSpecification(LinguisticUtterance* utterance, bool timed) const;
  bool MakePhoneSpecification(LinguisticUtterance* utterance,
                              bool timed) const;
  bool MakeDiphoneSpecification(LinguisticUtterance* utterance,
                                bool timed) const;
  // The phoneme that stands for a context of `phoneme`: relation
  // "segment", "syllable", "word", "token", "phrase" or "utterance" (with
  // "this" only) at position "this", "prev", "next", "prev_prev" or
  // "next_next". The phoneme itself when the context does not exist; null,
  // with an error, for an unknown relation or position.
  const LinguisticItem* ContextSegment(const LinguisticItem* phoneme,
                                       const std::string& relation,
                                       const std::string& position) const;

  // Reads WordID text (with the two header lines when `header`) into a new
  // word-level utterance; null, with an error, on failure.
  std::unique_ptr<LinguisticUtterance> ReadWordIds(const std::string& text,
                                                   bool header) const;
  // WordID text of the utterance's words, with the features listed in
  // `kept` ("word:pos,phrase:type"); empty, with an error, on failure.
  std::string WriteWordIds(const LinguisticUtterance& utterance,
                           const std::string& kept) const;

  // Reads utterance text into a new utterance, with the timed
  // specification when `specification`; null, with an error, on failure.
  std::unique_ptr<LinguisticUtterance> ReadUtteranceText(
      const std::string& text, bool specification) const;

  // The attributes; a builder without them ends the process.
  const LinguisticAttributes& attributes() const;

 private:
  // Fills the pronunciation tokens of `word`; false, logged, when none.
  bool Pronunciation(const LinguisticUtterance& utterance,
                     const LinguisticItem* word,
                     std::vector<std::string>* tokens) const;
  // Computes "stress" onto every phoneme when the params ask for it.
  bool StressPrePass(LinguisticUtterance* utterance) const;

  const TreeMap* params_ = nullptr;
  const Lexicon* lexicon_ = nullptr;
  const Lexicon* user_lexicon_ = nullptr;
  const LinguisticAttributes* attributes_ = nullptr;
};

// Parses the definitions of the section "/ <name> ..." of `line` (up to the
// next "/ " or the line end) into `features`. False when the name is not
// in the line (logged), has no blank after it, or the definitions do not
// parse.
bool ParseStreamSection(const std::string& name, const std::string& line,
                        TreeMap* features);
// ParseStreamSection that logs "Failed to parse <name> stream in "<line>""
// when it fails.
bool ReadStreamSection(const std::string& name, const std::string& line,
                       TreeMap* features);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_LING_ARCH_LINGUISTIC_BUILDER_H_
