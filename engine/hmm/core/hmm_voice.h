// HmmVoice: the part every HMM voice shares, and the base sections of the
// voice file.
//
// A voice file is: the voice header line, "<QUARN-HMM-VOICE>", the base
// header (COMPRESSION, CHECKSUM, optional DESCRIPTION and TIMESTAMP, DSP),
// the variant's trees and MODELS, WINDOW-COEFFS, the optional
// GLOBAL-VARIANCE and REGRESSION-CLASS-MAP, "</QUARN-HMM-VOICE>". The
// variants write and read the header line, the magic lines, trees and
// models themselves and call the section operations here in that order.
//
// A regression-class mapping loaded from a memory resource points into it:
// such a resource must outlive the voice.
//
// Window sets and GV models are shared with copies made by CopyBaseFrom;
// such a copy does not count as the data's owner.

#ifndef ENGINE_HMM_CORE_HMM_VOICE_H_
#define ENGINE_HMM_CORE_HMM_VOICE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/project_file.h"
#include "engine/common/core/tree_map.h"
#include "engine/hmm/core/delta_window_set.h"
#include "engine/hmm/core/gv_model.h"
#include "engine/hmm/core/model_type.h"
#include "engine/hmm/core/regression_class_mapping.h"
#include "engine/ling_arch/linguistic_utterance.h"
#include "engine/synthesizer/synthesis_output.h"
#include "engine/synthesizer/synthesis_state.h"
#include "engine/vocoder/vocoder_prerequisite_data.h"
#include "speech/lyrra/public/linear_transform.pb.h"

namespace speech {
namespace lyrra {
namespace hmm {

// Section names of the voice file.
extern const char kVoiceSection[];           // "QUARN-HMM-VOICE"
extern const char kDescriptionSection[];     // "DESCRIPTION"
extern const char kTimestampSection[];       // "TIMESTAMP"
extern const char kTreesSection[];           // "TREES"
extern const char kModelsSection[];          // "MODELS"
extern const char kWindowCoeffsSection[];    // "WINDOW-COEFFS"
extern const char kDspSection[];             // "DSP"
extern const char kVoiceTypeSection[];       // "VOICE-TYPE"
extern const char kSampleRateSection[];      // "SAMPLE-RATE"
extern const char kFramePeriodSection[];     // "FRAME-PERIOD"
extern const char kFreqWarpingSection[];     // "FREQ-WARPING"
extern const char kGammaStageSection[];      // "MGC-GAMMA-STAGE"
extern const char kBoxCoxLambdaSection[];    // "F0-BOX-COX-LAMBDA"
extern const char kGlobalVarianceSection[];  // "GLOBAL-VARIANCE"
extern const char kCompressionSection[];     // "COMPRESSION"
extern const char kRegressionClassMapSection[];  // "REGRESSION-CLASS-MAP"
extern const char kChecksumSection[];        // "CHECKSUM"

// Reads the voice header line: true for an HMM or compressed HMM voice.
bool IsHmmVoiceResource(FileResource* resource);

class HmmVoice {
 public:
  // Sample rates above this would make the prerequisite tables too large.
  static constexpr int kMaxSampleRate = 96000;

  using WindowMap = std::map<ModelType, std::shared_ptr<DeltaWindowSet>>;
  using GvMap = std::map<ModelType, std::shared_ptr<GvModel>>;

  HmmVoice() = default;
  HmmVoice(const HmmVoice&) = delete;
  HmmVoice& operator=(const HmmVoice&) = delete;
  virtual ~HmmVoice() = default;

  // The whole voice after its header line. `project` may be null.
  virtual bool Load(FileResource* resource, ProjectFile* project) = 0;
  // The whole voice, header line included.
  virtual bool Save(FileResource* resource) const = 0;
  // Synthesis. `params` is the synthesizer's parameter tree; `transforms`
  // the request's speaker transforms, or null. A voice that cannot
  // synthesise keeps these defaults, which log an error and fail.
  //
  // The whole utterance of `output` at once.
  virtual bool Synthesize(TreeMap* params,
                          const SpeakerTransformsProto* transforms,
                          SynthesisOutput* output);
  // A new state for buffered synthesis of `utterance`; null on failure.
  virtual std::unique_ptr<SynthesisState> InitializeSynthesis(
      TreeMap* params, const SpeakerTransformsProto* transforms,
      LinguisticUtterance* utterance);
  // At most `capacity` samples of the next buffer; sets the state's status.
  virtual int SynthesizeNextBuffer(SynthesisOutput* output, int16_t* buffer,
                                   int capacity, SynthesisState* state);
  // Builds this variant from another voice; starts with CopyBaseFrom.
  virtual bool ConvertFrom(const HmmVoice& other) = 0;
  // The base fields in a fixed order; logs the first difference at info
  // level. Entries only in `other`'s maps go unnoticed.
  virtual bool Compare(const HmmVoice& other, float tolerance) const;
  // The spectral stream's dimension less one.
  virtual int GetSpectralOrder() const = 0;

  // COMPRESSION, CHECKSUM, DESCRIPTION, TIMESTAMP (all optional) and DSP;
  // then the model types and the vocoder prerequisite data.
  bool LoadHeader(FileResource* resource);
  bool SaveHeader(FileResource* resource) const;
  bool LoadDspSection(FileResource* resource);
  // Required; one block per stream but "dur".
  bool LoadWindowCoefficients(FileResource* resource);
  // Fails, logged, when a stream but "dur" has no window set: the reader
  // requires one for each.
  bool SaveWindowCoefficients(FileResource* resource) const;
  // Optional; when present a model for each stream but "dur".
  bool LoadGlobalVariance(FileResource* resource);
  // Writes nothing without models; fails, logged, when only some streams
  // have one.
  bool SaveGlobalVariance(FileResource* resource) const;
  // Optional. `next_token` receives the token after the section, or the
  // one read in its place.
  bool LoadRegressionClassMapping(FileResource* resource,
                                  std::string* next_token);
  // Writes nothing for an empty mapping.
  bool SaveRegressionClassMapping(FileResource* resource) const;
  // Copies the base of `source`, sharing its window sets and GV models.
  bool CopyBaseFrom(const HmmVoice& source);
  // Opens a voice file, checks its header line and calls Load.
  bool LoadFromFile(const std::string& path);

  int compression_type() const { return compression_type_; }
  const std::string& description() const { return description_; }
  const std::string& timestamp() const { return timestamp_; }
  int voice_type() const { return voice_type_; }
  int GetSampleRate() const { return sample_rate_; }
  int GetFramePeriod() const { return frame_period_; }
  float frequency_warping() const { return frequency_warping_; }
  int gamma_stage() const { return gamma_stage_; }
  float f0_box_cox_lambda() const { return f0_box_cox_lambda_; }
  const WindowMap& window_sets() const { return window_sets_; }
  const GvMap& gv_models() const { return gv_models_; }
  const RegressionClassMapping& regression_class_mapping() const {
    return regression_class_mapping_;
  }
  const std::vector<ModelType>& model_types() const { return model_types_; }
  uint32_t checksum() const { return checksum_; }
  bool has_mixed_excitation() const { return has_mixed_excitation_; }
  bool f0_gtd() const { return f0_gtd_; }
  bool owns_data() const { return owns_data_; }
  const VocoderPrerequisiteData* vocoder_prerequisite() const {
    return vocoder_prerequisite_.get();
  }

  // For the variants and for building voices in code.
  void set_compression_type(int type) { compression_type_ = type; }
  void set_voice_type(int type) { voice_type_ = type; }
  void set_sample_rate(int rate) { sample_rate_ = rate; }
  void set_frame_period(int period) { frame_period_ = period; }
  void set_frequency_warping(float alpha) { frequency_warping_ = alpha; }
  void set_gamma_stage(int stage) { gamma_stage_ = stage; }
  void set_f0_box_cox_lambda(float lambda) { f0_box_cox_lambda_ = lambda; }
  void set_checksum(uint32_t checksum) { checksum_ = checksum; }
  WindowMap* mutable_window_sets() { return &window_sets_; }
  GvMap* mutable_gv_models() { return &gv_models_; }
  RegressionClassMapping* mutable_regression_class_mapping() {
    return &regression_class_mapping_;
  }
  // [mcp, lf0, dur] for voice type 0, else [mcp, me, lf0, dur]; type 8
  // also marks the log-F0 stream as GTD.
  void SetupModelTypes();

 private:
  bool InitializePrerequisiteData();
  // The streams with window sets and GV models.
  std::vector<ModelType> ParameterStreams() const;

  int compression_type_ = 0;
  std::string description_;
  std::string timestamp_;
  int voice_type_ = 0;
  int sample_rate_ = 0;
  int frame_period_ = 0;
  float frequency_warping_ = 0;
  int gamma_stage_ = 0;
  float f0_box_cox_lambda_ = 0;
  WindowMap window_sets_;
  GvMap gv_models_;
  RegressionClassMapping regression_class_mapping_;
  std::vector<ModelType> model_types_;
  uint32_t checksum_ = 0;
  bool has_mixed_excitation_ = false;
  bool f0_gtd_ = false;
  bool owns_data_ = true;
  std::unique_ptr<VocoderPrerequisiteData> vocoder_prerequisite_;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_CORE_HMM_VOICE_H_
