// FstG2P: pronounces the words marked for letter-to-sound (name "EXL").
//
// Each such word's spelling is decoded by the transducer of the project's
// "G2pFstFile", legalized, syllabified and stressed by the voice's
// phonotactics, and stored in the request's user lexicon under a fresh
// word ID (the lower-case spelling, then with 1, 2, ... appended while the
// voice or user lexicon already pronounces that ID in the language), which
// becomes the word's name. A spelling that the request's own entries cover
// takes their word ID and is not decoded. The entries of one request are
// added to the user lexicon together, once all its words are done.

#ifndef ENGINE_TEXT_NORMALIZER_G2P_FST_G2P_H_
#define ENGINE_TEXT_NORMALIZER_G2P_FST_G2P_H_

#include <memory>
#include <string>

#include "engine/phonology/g2p_fst/g2p_fst_decoder.h"
#include "engine/phonology/phonotactics/syllabifier.h"
#include "engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace lyrra {

class FstG2P : public TextNormalizerModule {
 public:
  using TextNormalizerModule::TextNormalizerModule;

  // Loads the phonotactics ("phonotactics" and "phone_defs" of params).
  bool Setup() override;
  // Loads the transducer of "G2pFstFile"; false, logged, when it cannot be
  // opened or loaded.
  bool Init(ProjectFile* project, FileResourceFactoryBase* data_factory,
            FileResourceFactoryBase* lexicon_factory) override;
  // False when a word cannot be decoded (the error names the word's
  // position in the word stream; its spelling is logged at debug level).
  // The words before it keep their entries.
  bool Process(SynthesisOutput* output) override;

  // Replaces the decoder by a new one loaded from `resource`; false, logged,
  // when loading fails (the new, empty decoder stays).
  bool LoadDecoder(FileResource* resource);
  static void DeleteDecoder(std::unique_ptr<G2pFstDecoder>* decoder);

 private:
  struct Request;

  // Gives the "EXL" word at `position` its word ID, adding its entry to the
  // request's.
  bool PronounceWord(LinguisticItem* word, int position, Request* request);
  // The first ID for `spelling` that no lexicon pronounces in `language`.
  std::string FreshWordId(Request* request, const std::string& spelling,
                          const std::string& language) const;
  // True when the voice lexicon or the request pronounces `word_id` in
  // `language`.
  bool Taken(const Request& request, const std::string& word_id,
             const std::string& language) const;
  // The pronunciation text of `spelling`; empty when it cannot be decoded.
  std::string Pronounce(const std::string& spelling) const;

  std::unique_ptr<G2pFstDecoder> decoder_;
  Syllabifier phonotactics_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_G2P_FST_G2P_H_
