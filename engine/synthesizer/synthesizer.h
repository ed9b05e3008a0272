// Synthesizer: the engine's abstract synthesizer, one per loaded voice.
//
// Synthesizer::Create reads the project file, merges the parameter files it
// names into the resources' params tree, makes the synthesizer registered
// under the engine parameter "synthesis_method" (see
// synthesizer_registry.h), compiles the linguistic attributes, loads the
// lexicon, the synthesizer's own extra data and its voice. Per request the
// service then calls, in order:
//
//   synthesizer->Synthesize(output);           // front end + back end
//   synthesizer->GenerateOutputInfo(*output, &info);
//   std::unique_ptr<SynthesisState> state = synthesizer->StartStreaming(output);
//   do n = synthesizer->StreamNextBuffer(output, buffer, size, state.get());
//   while (state->status() == SynthesisState::kRunning);
//
// The params tree and the lexicon belong to the SynthesizerResources:
// the synthesizer only borrows them, and its destructor touches neither,
// nor any file resource the resources own.
//
// Concrete synthesizers implement the pure operations; their Synthesize
// runs SynthesizeWordIds (the front end, in synthesis_front_end.cc) and
// then ConvertToUnits.

#ifndef ENGINE_SYNTHESIZER_SYNTHESIZER_H_
#define ENGINE_SYNTHESIZER_SYNTHESIZER_H_

#include <cstdint>
#include <memory>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/project_file.h"
#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/linguistic_attributes.h"
#include "engine/ling_arch/linguistic_builder.h"
#include "engine/phonology/lexicon/lexicon.h"
#include "engine/synthesizer/file_resource_factory.h"
#include "engine/synthesizer/synthesis_output.h"
#include "engine/synthesizer/synthesis_state.h"
#include "engine/synthesizer/synthesizer_resources.h"
#include "speech/lyrra/public/glossway_output_info.pb.h"

namespace speech {
namespace lyrra {

class Synthesizer {
 public:
  Synthesizer() = default;
  Synthesizer(const Synthesizer&) = delete;
  Synthesizer& operator=(const Synthesizer&) = delete;
  // Frees the attributes only.
  virtual ~Synthesizer();

  // A ready synthesizer for the project's voice, or null after logging why.
  // Parameter files are read through resources made by `param_factory` and
  // freed before returning; the lexicon and voice files through
  // `data_factory`, and stored in `resources`, which keeps whatever was
  // stored even on failure. `use_data_factory` is handed to
  // LoadSpecializedData.
  static std::unique_ptr<Synthesizer> Create(
      ProjectFile* project, bool use_data_factory,
      SynthesizerResources* resources, FileResourceFactoryBase* param_factory,
      FileResourceFactoryBase* data_factory);

  // The front end (SynthesizeWordIds) on the output, then ConvertToUnits
  // with an n-best count and two null references.
  virtual bool Synthesize(SynthesisOutput* output) = 0;
  // True when some word of the output's utterance has a "name" other than
  // "sil".
  virtual bool HasSpeech(const SynthesisOutput& output) const;
  // The whole utterance's audio at once, into the output.
  virtual bool GenerateWaveform(SynthesisOutput* output) = 0;
  // A new state for streaming the output; null on failure.
  virtual std::unique_ptr<SynthesisState> StartStreaming(
      SynthesisOutput* output) = 0;
  // Writes at most `capacity` samples of the next piece of audio into
  // `buffer` and returns their number; the state's status then tells
  // whether synthesis finished or failed.
  virtual int StreamNextBuffer(SynthesisOutput* output, int16_t* buffer,
                               int capacity, SynthesisState* state) = 0;
  // Fills the output information; implementations use OutputInfoBuilder.
  virtual bool GenerateOutputInfo(const SynthesisOutput& output,
                                  output_info::Utterance* info) = 0;
  // The back end's step after the front end. The two references carry an
  // optional prosody for copy synthesis; Synthesize passes null for both.
  virtual bool ConvertToUnits(SynthesisOutput* output, int n_best,
                              const LinguisticUtterance* prosody_reference,
                              const LinguisticUtterance* prosody_input) = 0;
  // The voice's sample rate in Hz; -1 when no voice is loaded.
  virtual int SampleRate() const = 0;
  // Loads the voice from the opened "RunVoiceFile".
  virtual bool LoadVoice(FileResource* voice_file) = 0;
  // Data only a particular synthesizer needs. Every resource it opens goes
  // into `resources`, made by `data_factory` when `use_data_factory`, else
  // by `param_factory`. The default loads nothing and succeeds.
  virtual bool LoadSpecializedData(ProjectFile* project,
                                   FileResourceFactoryBase* param_factory,
                                   FileResourceFactoryBase* data_factory,
                                   bool use_data_factory,
                                   SynthesizerResources* resources);

  // Builds the attributes from params unless they exist.
  bool CompileLinguisticAttributes();
  // Loads a lexicon from the opened, memory-backed `file` into *owner and
  // makes it the synthesizer's lexicon. A combined lexicon keeps only the
  // variants of the params' "language", when defined.
  bool LoadLexicon(FileResource* file, std::unique_ptr<Lexicon>* owner);

  // The front end: pronunciations, specification items, word features
  // moved down, and HMM labels for the HMM based methods.
  bool SynthesizeWordIds(SynthesisOutput* output);
  // Pronounces every word and gives each new phoneme a specification item
  // (but the utterance's first phoneme for "unit_type" "diphone").
  bool FetchPronunciations(LinguisticBuilder* builder, SynthesisOutput* output);
  // Fills the specification, copies "unit_exclude", "model_exclude" and
  // "unit_include" to it, spreads "voicemod" and "voicemod_command" and
  // generates the labels when the methods ask for them.
  bool BuildUtterance(LinguisticBuilder* builder, SynthesisOutput* output);

  TreeMap* params() const { return params_; }
  void set_params(TreeMap* params) { params_ = params; }
  const Lexicon* lexicon() const { return lexicon_; }
  void set_lexicon(const Lexicon* lexicon) { lexicon_ = lexicon; }
  const LinguisticAttributes* attributes() const { return attributes_.get(); }

 private:
  TreeMap* params_ = nullptr;
  const Lexicon* lexicon_ = nullptr;
  std::unique_ptr<LinguisticAttributes> attributes_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_SYNTHESIZER_SYNTHESIZER_H_
