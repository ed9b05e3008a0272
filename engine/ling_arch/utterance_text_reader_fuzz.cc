// Reads utterance text, with the timed specification over every feature of
// the table, and queries what was read.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/linguistic_attributes.h"
#include "engine/ling_arch/linguistic_builder.h"

namespace speech {
namespace lyrra {
namespace {

// The voice of the linguistic attribute tests, with every phone class.
const char kVoice[] =
    "phone_defs.all { \"a\" \"e\" \"i\" \"o\" \"ai\" \"p\" \"t\" \"k\" \"s\" "
    "\"n\" \"l\" \"r\" \"x\" } ; "
    "phone_defs.vowel { \"a\" \"e\" \"i\" \"o\" \"ai\" } ; "
    "phone_defs.consonant { \"p\" \"t\" \"k\" \"s\" \"n\" \"l\" \"r\" } ; "
    "phone_defs.diphthong { \"ai\" } ; "
    "phone_defs.stop { \"p\" \"t\" \"k\" } ; "
    "phone_defs.fricative { \"s\" } ; "
    "phone_defs.nasal { \"n\" } ; "
    "phone_defs.lateral { \"l\" } ; "
    "phone_defs.approximant { \"r\" } ; "
    "phone_defs.labial { \"p\" } ; "
    "phone_defs.alveolar { \"t\" \"s\" \"n\" \"l\" \"r\" } ; "
    "phone_defs.postalveolar { \"s\" } ; "
    "phone_defs.velar { \"k\" } ; "
    "phone_defs.close { \"i\" } ; "
    "phone_defs.closemid { \"e\" \"o\" } ; "
    "phone_defs.open { \"a\" \"ai\" } ; "
    "phone_defs.target_open { \"ai\" } ; "
    "phone_defs.target_front { \"ai\" } ; "
    "phone_defs.front { \"i\" \"e\" } ; "
    "phone_defs.central { \"a\" \"ai\" } ; "
    "phone_defs.back { \"o\" } ; "
    "phone_defs.voiced { \"a\" \"e\" \"i\" \"o\" \"ai\" \"n\" \"l\" \"r\" } ; "
    "phone_defs.unvoiced { \"p\" \"t\" \"k\" \"s\" } ; "
    "phone_defs.rounded { \"o\" } ; "
    "phone_defs.unrounded { \"ai\" \"a\" \"e\" \"i\" \"p\" \"t\" \"k\" \"s\" "
    "\"n\" \"l\" \"r\" } ; "
    "phone_defs.target_unrounded { \"ai\" } ; "
    "phone_defs.long { \"i\" \"ai\" } ; "
    "phone_defs.short { \"a\" \"e\" \"o\" } ; "
    "phone_defs.obstruent { \"p\" \"t\" \"k\" \"s\" } ; "
    "phone_defs.sonorant { \"a\" \"e\" \"i\" \"o\" \"ai\" \"n\" \"l\" \"r\" } "
    "; "
    "phone_defs.word_type { \"the\" \"of\" } ; "
    "phone_defs.onset_consonant { \"p\" \"t\" } ; "
    "phone_defs.semi_vowel { \"r\" } ; "
    "phone_defs.lax { \"e\" } ; "
    "word_type.function { \"the\" \"of\" } ; "
    "features.stress { \"0\" \"1\" \"2\" } ; "
    "features.word_type { \"the\" \"of\" } ; "
    "features.emphasis { \"false\" \"strong\" } ; "
    "features.vowel { \"v\" } ; "
    "features.description { \"vowel\" \"consonant\" \"none\" } ; "
    "features.retroflex { \"r\" } ; "
    "features.manner { \"stop\" \"fricative\" \"nasal\" \"stop\" } ; "
    "phone_defs.coda_consonant { \"k\" \"s\" \"n\" } ; "
    "phone_defs.schwa_vowels { \"e\" } ; "
    "phone_defs.full_vowels { \"a\" \"i\" \"o\" \"ai\" } ; "
    "phone_defs.open_syllable_vowel { \"a\" \"o\" } ; "
    "phone_defs.closed_syllable_vowel { \"i\" \"e\" } ; "
    "phone_defs.one_initial { \"p\" } ; "
    "phone_defs.three_initial { \"s\" } ; "
    "phone_defs.one_final { \"t\" } ; "
    "phone_defs.continuant { \"s\" \"l\" \"r\" } ; "
    "phone_defs.retroflex { \"r\" } ; "
    "phone_defs.strident { \"s\" } ; "
    "phone_defs.high_vowel { \"i\" } ; "
    "phone_defs.low_vowel { \"a\" } ; "
    "phone_defs.coronal { \"t\" \"s\" \"n\" } ; "
    "phone_defs.liquid { \"l\" \"r\" } ; "
    "phone_defs.affricate { \"x\" } ; "
    "phone_defs.dental { \"x\" } ; "
    "phone_defs.palatal { \"x\" } ; "
    "phone_defs.glottal { \"x\" } ; "
    "phone_defs.nearclose { \"x\" } ; "
    "phone_defs.mid { \"x\" } ; "
    "phone_defs.openmid { \"x\" } ; "
    "phone_defs.nearopen { \"x\" } ; "
    "phone_defs.nearfront { \"x\" } ; "
    "phone_defs.nearback { \"x\" } ; "
    "phone_defs.target_rounded { \"x\" } ; ";

// Every name of the feature table.
const char* const kAllFeatures[] = {
    "name",
    "left_stress",
    "right_stress",
    "stress",
    "emphasis",
    "phrasing",
    "word_type",
    "height",
    "tar_height",
    "vpos",
    "tar_vpos",
    "poa",
    "manner",
    "voicing",
    "rounding",
    "tar_rounding",
    "voicing_type",
    "sonorant_pollution",
    "description",
    "diphthong",
    "quantity",
    "manner_group",
    "diphthong_tar_height",
    "diphthong_tar_vpos",
    "diphthong_tar_rounding",
    "forward_position_of_phoneme_in_syllable",
    "backward_position_of_phoneme_in_syllable",
    "forward_position_of_syllable_in_word",
    "backward_position_of_syllable_in_word",
    "forward_position_of_syllable_in_phrase",
    "backward_position_of_syllable_in_phrase",
    "num_stressed_syllables_before_this_in_phrase",
    "num_stressed_syllables_after_this_in_phrase",
    "num_syllables_to_previous_stressed_syllable",
    "num_syllables_to_next_stressed_syllable",
    "num_content_words_before_this_in_phrase",
    "num_content_words_after_this_in_phrase",
    "num_words_to_next_content_word",
    "num_words_to_previous_content_word",
    "backward_position_of_word_in_phrase",
    "forward_position_of_word_in_phrase",
    "forward_position_of_word_in_utterance",
    "backward_position_of_phrase_in_utterance",
    "forward_position_of_phrase_in_utterance",
    "tobi_end_tone",
    "syllable_vowel_name",
    "word_pos",
    "num_phonemes_in_syllable",
    "num_syllables_in_word",
    "num_syllables_in_phrase",
    "num_syllables_in_utterance",
    "num_words_in_phrase",
    "num_words_in_utterance",
    "num_phrases_in_utterance",
    "onset_consonant",
    "coda_consonant",
    "schwa_vowels",
    "full_vowels",
    "open_syllable_vowel",
    "closed_syllable_vowel",
    "one_initial",
    "three_initial",
    "one_final",
    "continuant",
    "retroflex",
    "strident",
    "high_vowel",
    "low_vowel",
    "coronal",
    "semi_vowel",
    "lax",
    "liquid"};

// Asked for in every other context.
const char* const kContextFeatures[] = {"name", "stress", "left_stress",
                                        "forward_position_of_word_in_phrase",
                                        "num_syllables_in_phrase"};

// Builds a list literal in the parameter syntax: each name is quoted and followed by a space,
// between "{ " and "} ; ", with "phon_pos" added last when asked. For example, names name and
// stress without phon_pos give { "name" "stress" } ; .
std::string List(const char* const* names, size_t count, bool phon_pos) {
  std::string list = "{ ";
  for (size_t i = 0; i < count; ++i) {
    list += std::string("\"") + names[i] + "\" ";
  }
  return list + (phon_pos ? "\"phon_pos\" } ; " : "} ; ");
}

// A relation map under `prefix`: every feature on this segment, the
// context features everywhere else. "phon_pos" only where it is read from
// the units, not computed.
std::string Relations(const std::string& prefix, bool phon_pos) {
  // The counts come from sizeof, so they follow any edit to the two arrays.
  const size_t all = sizeof(kAllFeatures) / sizeof(kAllFeatures[0]);
  const size_t some = sizeof(kContextFeatures) / sizeof(kContextFeatures[0]);
  std::string text =
      prefix + "segment.this " + List(kAllFeatures, all, phon_pos);
  // Five relations times five positions give 25 keys. segment.this is skipped because it already
  // has the full feature list, so 24 keys get the context list, and utterance.this adds one more.
  for (const char* relation :
       {"segment", "syllable", "word", "token", "phrase"}) {
    for (const char* position :
         {"this", "prev", "next", "prev_prev", "next_next"}) {
      if (std::string(relation) == "segment" &&
          std::string(position) == "this") {
        continue;
      }
      text += prefix + relation + "." + position + " " +
              List(kContextFeatures, some, phon_pos);
    }
  }
  // The utterance level is asked for only in the "this" position.
  return text + prefix + "utterance.this " +
         List(kContextFeatures, some, phon_pos);
}

// The voice for the flags of an input: bit 1 diphone units, bit 2 stress,
// bit 3 silence normalisation, bit 4 full end silence.
const TreeMap& Params(int flags) {
  // Parses all sixteen voices on the first call and keeps them behind a static pointer, so the
  // reference returned for any flags stays valid for the rest of the process.
  static TreeMap* const params = [] {
    TreeMap* all = new TreeMap[16];
    for (int f = 0; f < 16; ++f) {
      std::string text = kVoice;
      // The lowest flag bit chooses diphone units over phone units.
      if (f & 1) {
        // Diphone voices put the full relation map under "specification.right.". The left and
        // joint specifications ask only for the first two context features (name and stress), and
        // only the joint one adds "phon_pos".
        text += "unit_type \"diphone\" ; " +
                Relations("specification.right.", false) +
                "specification.left.segment.this " +
                List(kContextFeatures, 2, false) +
                // Joined with the previous phoneme, which only this
                // segment is sure to have.
                "specification.joint.segment.this " +
                List(kContextFeatures, 2, true);
      } else {
        // Phone voices have a single relation map, with "phon_pos" appended to every list.
        text += "unit_type \"phone\" ; " + Relations("specification.", true);
      }
      if (f & 2) text += "stress true ; ";
      if (f & 4) text += "silence_normalisation true ; ";
      if (f & 8) text += "full_end_silence true ; ";
      // The text is fixed and does not depend on the input, so a parse failure stops the fuzzer at
      // once rather than running on an unparsed map.
      if (!TreeMap::ParseDefinition(text, &all[f], nullptr)) abort();
    }
    return all;
  }();
  // Masking keeps the index in 0..15. For example, flags 11 (8+2+1) select diphone units, stress
  // and full end silence, without silence normalisation.
  return params[flags & 15];
}

// Compiled once from Params(0), the phone voice with no options, and shared by every input
// whichever voice that input picks.
const LinguisticAttributes& Attributes() {
  static const LinguisticAttributes* const attributes = [] {
    auto* compiled = new LinguisticAttributes();
    // As with the voices, a compile failure does not depend on the input and aborts.
    if (!compiled->CompileFeatures(Params(0))) abort();
    return compiled;
  }();
  return *attributes;
}

// Each seed is one utterance text with a different flag byte in front.
std::vector<std::string> MakeSeeds() {
  // The text names the utterance "u" and opens and closes with a silence phrase. It gives end
  // times on the phonemes and one SPECIFICATION item, and it has a lone full-stop line with more
  // lines after it.
  const std::string text =
      "\"u\"\n / PHRASE name \"sil\" ; / WORDID name \"sil\" ; / SYLLABLE "
      "stress \"sil\" ; / PHONEME name \"sil\" ; end 0.3 ;\n"
      " / PHRASE name \"p\" ; / WORDID name \"the\" ; / SYLLABLE stress "
      "\"0\" ; / PHONEME name \"t\" ; end 0.4 ; / SPECIFICATION x 1 ;\n"
      " / PHONEME name \"a\" ; end 0.5 ;\n.\n"
      " / WORDID name \"cat\" ; emphasis \"strong\" ; / SYLLABLE stress "
      "\"1\" ; / PHONEME name \"k\" ; end 0.6 ;\n"
      " / PHONEME name \"ai\" ; end 0.8 ;\n"
      " / SYLLABLE stress \"0\" ; / PHONEME name \"s\" ; end 0.9 ;\n"
      " / PHRASE name \"sil\" ; / WORDID name \"sil\" ; / SYLLABLE stress "
      "\"sil\" ; / PHONEME name \"sil\" ; end 1.4 ;\n";
  std::vector<std::string> seeds;
  // The first byte is decoded as in LLVMFuzzerTestOneInput: bit 0 is the specification flag and
  // the byte shifted right by one picks the voice. For example, 0x17 is 23: the specification is
  // on and 23 >> 1 = 11 gives diphone, stress and full end silence. 0x0d gives voice 6, phone
  // units with stress and silence normalisation. 0x00 reads without the specification on the plain
  // phone voice.
  for (char flags : {'\x01', '\x03', '\x0d', '\x17', '\x1f', '\x00'}) {
    // char + std::string puts the flag byte in front of the text.
    seeds.push_back(flags + text);
  }
  return seeds;
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

// Calling Attributes here also builds all sixteen voices through Params(0), so none of that
// parsing is timed or repeated while inputs run.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  speech::lyrra::Attributes();
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakeSeeds);
}

// The first byte: bit 0 makes the specification, the others pick the voice
// (see Params).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  // An empty input has no flag byte, so it returns before data[0] is read.
  if (size == 0) return 0;
  // The rest of the bytes become the text, sized explicitly so that embedded NUL bytes are kept.
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // data[0] >> 1 can reach 127, but Params keeps only its low four bits, so bits 5 to 7 of the
  // first byte make no difference.
  LinguisticBuilder builder(&Params(data[0] >> 1), &Attributes());
  std::unique_ptr<LinguisticUtterance> utterance =
      builder.ReadUtteranceText(text, data[0] & 1);
  // A null result means the reader refused the text. Only accepted utterances are validated and
  // printed, and both results are discarded because the calls are made just to exercise them.
  if (utterance != nullptr) {
    utterance->Validate();
    utterance->ToString();
  }
  return 0;
}
