// SynthesizerResources: what the engine loads once per voice and keeps for
// its lifetime.
//
// The service makes one empty record, passes it to Synthesizer::Create and
// then to TextNormalizer::Load, which fill it. The synthesizer and the
// normaliser borrow the params tree and the lexicon; the lexicon and the
// voices read from the memory the file resources map. So the record must
// be destroyed last, after the text normaliser and the synthesizer (the
// reverse of the order of creation).

#ifndef ENGINE_SYNTHESIZER_SYNTHESIZER_RESOURCES_H_
#define ENGINE_SYNTHESIZER_SYNTHESIZER_RESOURCES_H_

#include <memory>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/tree_map.h"
#include "engine/phonology/lexicon/lexicon.h"

namespace speech {
namespace lyrra {

struct SynthesizerResources {
  SynthesizerResources() = default;
  SynthesizerResources(const SynthesizerResources&) = delete;
  SynthesizerResources& operator=(const SynthesizerResources&) = delete;
  // Frees what reads from other fields first: the lexicon before the file
  // it maps, the tree, then the files.
  ~SynthesizerResources();

  // "CompositeAudioFile", opened by a unit-selection synthesizer.
  std::unique_ptr<FileResource> composite_audio_file;
  // "RunVoiceFile", the file the voice was loaded from.
  std::unique_ptr<FileResource> voice_file;
  // "ActiveLexicon".
  std::unique_ptr<FileResource> lexicon_file;
  // "SecondaryVoiceFile", opened by a unit-selection synthesizer.
  std::unique_ptr<FileResource> secondary_voice_file;
  // The active lexicon, read from lexicon_file.
  std::unique_ptr<Lexicon> lexicon;
  // The merged tree of every parameter file.
  std::unique_ptr<TreeMap> params;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_SYNTHESIZER_SYNTHESIZER_RESOURCES_H_
