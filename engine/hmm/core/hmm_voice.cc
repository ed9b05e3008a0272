/*
 * Reads and writes the tagged sections of an HMM voice. The header has optional compression,
 * checksum, description and timestamp sections plus the DSP parameters; window coefficients, an
 * optional global-variance block and an optional regression class map follow, each with a Save
 * counterpart. LoadHeader must run first: SetupModelTypes fills model_types_ from the voice type,
 * and ParameterStreams, which drives the window and GV blocks, depends on it. Optional sections
 * are probed by reading a token and seeking back when it is not the expected tag. Compare checks
 * two voices field by field and reports only the first difference; the synthesis entry points here
 * only log an error and fail.
 */
#include "engine/hmm/core/hmm_voice.h"

#include "engine/common/core/crc32.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/simple_file_resource.h"
#include "engine/common/core/string_util.h"
#include "engine/hmm/core/voice_file_sections.h"
#include "engine/synthesizer/voice_info.h"

namespace speech {
namespace lyrra {
namespace hmm {

// Section names that the loaders and savers turn into opening and closing tags; each pair must
// agree for a saved voice to load back.
const char kVoiceSection[] = "QUARN-HMM-VOICE";
const char kDescriptionSection[] = "DESCRIPTION";
const char kTimestampSection[] = "TIMESTAMP";
const char kTreesSection[] = "TREES";
const char kModelsSection[] = "MODELS";
const char kWindowCoeffsSection[] = "WINDOW-COEFFS";
const char kDspSection[] = "DSP";
const char kVoiceTypeSection[] = "VOICE-TYPE";
const char kSampleRateSection[] = "SAMPLE-RATE";
const char kFramePeriodSection[] = "FRAME-PERIOD";
const char kFreqWarpingSection[] = "FREQ-WARPING";
const char kGammaStageSection[] = "MGC-GAMMA-STAGE";
const char kBoxCoxLambdaSection[] = "F0-BOX-COX-LAMBDA";
const char kGlobalVarianceSection[] = "GLOBAL-VARIANCE";
const char kCompressionSection[] = "COMPRESSION";
const char kRegressionClassMapSection[] = "REGRESSION-CLASS-MAP";
const char kChecksumSection[] = "CHECKSUM";

namespace {

// True, with the resource after the token, when the next token is `tag`;
// otherwise the resource goes back to where it was.
bool NextTokenIs(FileResource* resource, const std::string& tag) {
  const int64_t position = resource->Tell();
  // A match leaves the token consumed; any other token rewinds to the saved position.
  if (ReadToken(resource) == tag) return true;
  resource->Seek(0, position);
  return false;
}

// Probes for an optional text section and reads it when present.
bool ReadOptionalTextSection(FileResource* resource, const std::string& name,
                             std::string* text) {
  const int64_t position = resource->Tell();
  // The tag is only peeked; ReadTextSection is called from the original position, with the opening
  // tag still ahead of it.
  const bool present = ReadToken(resource) == MakeOpeningTag(name);
  resource->Seek(0, position);
  // An absent section counts as success, with the position unchanged.
  return !present || ReadTextSection(resource, name, text);
}

}  // namespace

bool IsHmmVoiceResource(FileResource* resource) {
  VoiceInfo info;
  // The resource is left wherever ReadHeader stopped; nothing here rewinds it.
  const int kind = info.ReadHeader(resource);
  return kind == VoiceInfo::kHmm || kind == VoiceInfo::kCompressedHmm;
}

bool HmmVoice::LoadHeader(FileResource* resource) {
  // The compression section is read only when the next token opens it; otherwise nothing is
  // consumed.
  if (NextTokenIs(resource, MakeOpeningTag(kCompressionSection))) {
    const int value = StringToInt(ReadLine(resource));
    // The unsigned cast turns a negative value into a huge one, so one comparison rejects both
    // negatives and values above kMaxCompressionType; -1 becomes the largest unsigned value.
    if (static_cast<unsigned>(value) > kMaxCompressionType) {
      LYRRA_LOG_ERROR("Invalid compression type");
      return false;
    }
    if (ReadToken(resource) != MakeClosingTag(kCompressionSection)) {
      LYRRA_LOG_ERROR("Compression section not terminated correctly");
      return false;
    }
    // The stored type must match the compression_type_ this voice already holds; without the
    // section, no check is made.
    if (value != compression_type_) {
      LYRRA_LOG_ERROR("Trying to load voice of wrong compression type.");
      return false;
    }
  }
  int64_t position = resource->Tell();
  // Peeked the same way: the tag is read, the position is restored, and ReadIntSection then reads
  // the whole section from there.
  const bool has_checksum =
      ReadToken(resource) == MakeOpeningTag(kChecksumSection);
  resource->Seek(0, position);
  if (has_checksum) {
    int32_t checksum;
    if (!ReadIntSection(resource, kChecksumSection, &checksum)) return false;
    // The signed section value is reinterpreted, so a stored -1 becomes 0xFFFFFFFF.
    checksum_ = static_cast<uint32_t>(checksum);
  }
  // Checked, not kept: the description and timestamp fields stay empty.
  std::string text;
  if (!ReadOptionalTextSection(resource, kDescriptionSection, &text) ||
      !ReadOptionalTextSection(resource, kTimestampSection, &text)) {
    return false;
  }
  // The DSP section is required and must follow the optional sections, since each probe stops at
  // the first token that is not its own.
  if (!LoadDspSection(resource)) return false;
  // Runs after the DSP section because the stream list depends on voice_type_.
  SetupModelTypes();
  // When both strings hold text, their CRC-32, over description bytes then timestamp bytes,
  // replaces the checksum read from the file.
  if (!description_.empty() && !timestamp_.empty()) {
    Crc32 crc;
    crc.Update(reinterpret_cast<const uint8_t*>(description_.data()),
               description_.size());
    crc.Update(reinterpret_cast<const uint8_t*>(timestamp_.data()),
               timestamp_.size());
    checksum_ = crc.Value();
  }
  // The vocoder tables are built from sample_rate_, so this comes after the DSP section has set
  // it.
  if (!InitializePrerequisiteData()) {
    LYRRA_LOG_ERROR("condition failed: InitializePrerequisiteData()");
    return false;
  }
  return true;
}

bool HmmVoice::LoadDspSection(FileResource* resource) {
  if (ReadToken(resource) != MakeOpeningTag(kDspSection)) {
    LYRRA_LOG_ERROR("Opening tag \"%s\" not found", kDspSection);
    return false;
  }
  std::string text;
  // The sections must come in this order: voice type, sample rate, frame period, frequency
  // warping, then the optional gamma stage and Box-Cox lambda.
  if (!ReadTextSection(resource, kVoiceTypeSection, &text)) return false;
  voice_type_ = VoiceTypeFromString(text);
  if (voice_type_ == kUnknownVoiceType) {
    LYRRA_LOG_ERROR("Unknown voice type: \"%s\"", text.c_str());
    return false;
  }
  int32_t value;
  if (!ReadIntSection(resource, kSampleRateSection, &value)) return false;
  // The prerequisite tables grow with the square of the rate.
  if (value <= 0 || value > kMaxSampleRate) {
    LYRRA_LOG_ERROR("Invalid sample rate %d", value);
    return false;
  }
  sample_rate_ = value;
  if (!ReadIntSection(resource, kFramePeriodSection, &value)) return false;
  frame_period_ = value;
  if (!ReadFloatSection(resource, kFreqWarpingSection, &frequency_warping_)) {
    return false;
  }
  int64_t position = resource->Tell();
  // When the gamma stage is missing, the position goes back so the next read sees the same token,
  // and gamma_stage_ keeps its earlier value; the lambda below is handled the same way.
  if (ReadIntSection(resource, kGammaStageSection, &value)) {
    gamma_stage_ = value;
  } else {
    resource->Seek(0, position);
  }
  position = resource->Tell();
  if (!ReadFloatSection(resource, kBoxCoxLambdaSection,
                        &f0_box_cox_lambda_)) {
    resource->Seek(0, position);
  }
  if (ReadToken(resource) != MakeClosingTag(kDspSection)) {
    LYRRA_LOG_ERROR("Closing tag \"%s\" not found", kDspSection);
    return false;
  }
  return true;
}

void HmmVoice::SetupModelTypes() {
  // Resetting first makes repeated calls give the same list. Example: voice type 0 yields kMcp,
  // kLf0, kDur; any other type adds kMe after kMcp, and type 8 also sets f0_gtd_.
  model_types_.clear();
  has_mixed_excitation_ = false;
  f0_gtd_ = false;
  model_types_.push_back(kMcp);
  if (voice_type_ != 0) {
    has_mixed_excitation_ = true;
    model_types_.push_back(kMe);
    if (voice_type_ == 8) f0_gtd_ = true;
  }
  model_types_.push_back(kLf0);
  model_types_.push_back(kDur);
}

bool HmmVoice::InitializePrerequisiteData() {
  // A second header load replaces the data of the first.
  vocoder_prerequisite_.reset(new SonellPrerequisiteData<float>);
  if (!vocoder_prerequisite_->Initialize(static_cast<float>(sample_rate_))) {
    LYRRA_LOG_ERROR(
        "condition failed: vocoder_prerequisite_->Initialize( "
        "static_cast<float>(sample_rate_))");
    return false;
  }
  return true;
}

bool HmmVoice::SaveHeader(FileResource* resource) const {
  // Every field is written in the order LoadHeader reads it, including the compression, checksum,
  // gamma stage and lambda it treats as optional; description and timestamp are not written. The
  // writers' results are not looked at, and the method returns true.
  WriteUintSection(resource, kCompressionSection, compression_type_);
  WriteUintSection(resource, kChecksumSection, checksum_);
  WritePaddedLine(resource, MakeOpeningTag(kDspSection));
  WriteUintSection(resource, kVoiceTypeSection, voice_type_);
  WriteUintSection(resource, kSampleRateSection, sample_rate_);
  WriteUintSection(resource, kFramePeriodSection, frame_period_);
  WriteFloatSection(resource, kFreqWarpingSection, frequency_warping_);
  WriteUintSection(resource, kGammaStageSection, gamma_stage_);
  WriteFloatSection(resource, kBoxCoxLambdaSection, f0_box_cox_lambda_);
  WritePaddedLine(resource, MakeClosingTag(kDspSection));
  return true;
}

std::vector<ModelType> HmmVoice::ParameterStreams() const {
  // The duration stream gets no window or GV block; the rest keep model_types_ order, e.g. kMcp,
  // kMe, kLf0 for a mixed-excitation voice.
  std::vector<ModelType> streams;
  for (ModelType type : model_types_) {
    if (type != kDur) streams.push_back(type);
  }
  return streams;
}

bool HmmVoice::LoadWindowCoefficients(FileResource* resource) {
  if (ReadToken(resource) != MakeOpeningTag(kWindowCoeffsSection)) {
    LYRRA_LOG_ERROR("Opening tag \"%s\" not found", kWindowCoeffsSection);
    return false;
  }
  // One text section per stream, named by ModelTypeName and read in ParameterStreams order; when a
  // later stream fails, the sets stored for earlier ones stay in window_sets_.
  for (ModelType type : ParameterStreams()) {
    const std::string name = ModelTypeName(type);
    std::string text;
    if (!ReadTextSection(resource, name, &text)) return false;
    // Create's unique_ptr converts to a shared_ptr here.
    std::shared_ptr<DeltaWindowSet> windows = DeltaWindowSet::Create(text);
    if (windows == nullptr) {
      LYRRA_LOG_ERROR("Failed to parse window coefficients of \"%s\"",
                      name.c_str());
      return false;
    }
    window_sets_[type] = windows;
  }
  if (ReadToken(resource) != MakeClosingTag(kWindowCoeffsSection)) {
    LYRRA_LOG_ERROR("Closing tag \"%s\" not found", kWindowCoeffsSection);
    return false;
  }
  return true;
}

bool HmmVoice::SaveWindowCoefficients(FileResource* resource) const {
  const std::vector<ModelType> streams = ParameterStreams();
  // The reader needs a block for every stream.
  for (ModelType type : streams) {
    // Every stream is checked before the first write, so a missing set leaves the resource
    // untouched.
    if (window_sets_.count(type) == 0 || window_sets_.at(type) == nullptr) {
      LYRRA_LOG_ERROR("No window coefficients for \"%s\"",
                      ModelTypeName(type).c_str());
      return false;
    }
  }
  WritePaddedLine(resource, MakeOpeningTag(kWindowCoeffsSection));
  for (ModelType type : streams) {
    const std::string name = ModelTypeName(type);
    WritePaddedLine(resource, MakeOpeningTag(name));
    // Each set's text lies between tags named by its stream, matching LoadWindowCoefficients.
    window_sets_.at(type)->Write(resource);
    WritePaddedLine(resource, MakeClosingTag(name));
  }
  WritePaddedLine(resource, MakeClosingTag(kWindowCoeffsSection));
  return true;
}

bool HmmVoice::LoadGlobalVariance(FileResource* resource) {
  // Without the block, the token is put back and gv_models_ is left unchanged.
  if (!NextTokenIs(resource, MakeOpeningTag(kGlobalVarianceSection))) {
    return true;
  }
  for (ModelType type : ParameterStreams()) {
    const std::string name = ModelTypeName(type);
    if (ReadToken(resource) != MakeOpeningTag(name)) {
      LYRRA_LOG_ERROR("[GV] Opening tag \"%s\" not found", name.c_str());
      return false;
    }
    // Each model's binary stored form follows its stream's opening tag directly.
    std::shared_ptr<GvModel> model(new GvModel);
    if (!model->Load(resource)) {
      LYRRA_LOG_ERROR("Failed to load GV model of \"%s\"", name.c_str());
      return false;
    }
    gv_models_[type] = model;
    // The model is stored before its closing tag is checked, so a bad tag fails with the entry
    // already in gv_models_.
    if (ReadToken(resource) != MakeClosingTag(name)) {
      LYRRA_LOG_ERROR("[GV] Closing tag \"%s\" not found", name.c_str());
      return false;
    }
  }
  if (ReadToken(resource) != MakeClosingTag(kGlobalVarianceSection)) {
    LYRRA_LOG_ERROR("Closing tag \"%s\" not found", kGlobalVarianceSection);
    return false;
  }
  return true;
}

bool HmmVoice::SaveGlobalVariance(FileResource* resource) const {
  const std::vector<ModelType> streams = ParameterStreams();
  // Counts the streams that have a non-null model; only zero or all of them are accepted.
  int with_model = 0;
  for (ModelType type : streams) {
    if (gv_models_.count(type) > 0 && gv_models_.at(type) != nullptr) {
      ++with_model;
    }
  }
  // A voice with no GV models writes no block, which the reader treats as absent.
  if (with_model == 0) return true;
  // An empty block would not read back.
  if (with_model != static_cast<int>(streams.size())) {
    LYRRA_LOG_ERROR("GV models cover only %d of %d streams", with_model,
                    static_cast<int>(streams.size()));
    return false;
  }
  WritePaddedLine(resource, MakeOpeningTag(kGlobalVarianceSection));
  for (ModelType type : streams) {
    const std::string name = ModelTypeName(type);
    WritePaddedLine(resource, MakeOpeningTag(name));
    // A failed Save returns with the block only partly written.
    if (!gv_models_.at(type)->Save(resource)) return false;
    WritePaddedLine(resource, MakeClosingTag(name));
  }
  WritePaddedLine(resource, MakeClosingTag(kGlobalVarianceSection));
  return true;
}

bool HmmVoice::LoadRegressionClassMapping(FileResource* resource,
                                          std::string* next_token) {
  *next_token = ReadToken(resource);
  if (*next_token != MakeOpeningTag(kRegressionClassMapSection)) return true;
  if (!regression_class_mapping_.Load(resource)) {
    LYRRA_LOG_ERROR("Failed to load adaptation regression class mapping!");
    return false;
  }
  if (ReadToken(resource) != MakeClosingTag(kRegressionClassMapSection)) {
    LYRRA_LOG_ERROR("Closing tag \"%s\" not found",
                    kRegressionClassMapSection);
    return false;
  }
  *next_token = ReadToken(resource);
  return true;
}

bool HmmVoice::SaveRegressionClassMapping(FileResource* resource) const {
  // An empty map writes nothing, matching the reader's absent case.
  if (regression_class_mapping_.NumKeys() == 0) return true;
  WritePaddedLine(resource, MakeOpeningTag(kRegressionClassMapSection));
  if (!regression_class_mapping_.Save(resource)) {
    LYRRA_LOG_ERROR("Failed to save adaptation regression class mapping!");
    return false;
  }
  WritePaddedLine(resource, MakeClosingTag(kRegressionClassMapSection));
  return true;
}

bool HmmVoice::Synthesize(TreeMap*, const SpeakerTransformsProto*,
                          SynthesisOutput*) {
  // These versions only log and fail; SynthesizeNextBuffer also marks the state failed and reports
  // zero samples.
  LYRRA_LOG_ERROR("This voice does not support whole-utterance synthesis");
  return false;
}

std::unique_ptr<SynthesisState> HmmVoice::InitializeSynthesis(
    TreeMap*, const SpeakerTransformsProto*, LinguisticUtterance*) {
  LYRRA_LOG_ERROR("This voice does not support buffered synthesis");
  return nullptr;
}

int HmmVoice::SynthesizeNextBuffer(SynthesisOutput*, int16_t*, int,
                                   SynthesisState* state) {
  LYRRA_LOG_ERROR("This voice does not support buffered synthesis");
  if (state != nullptr) state->set_status(SynthesisState::kFailed);
  return 0;
}

bool HmmVoice::CopyBaseFrom(const HmmVoice& source) {
  // The copy is marked as not owning its data, whatever source holds.
  owns_data_ = false;
  compression_type_ = source.compression_type_;
  voice_type_ = source.voice_type_;
  sample_rate_ = source.sample_rate_;
  frame_period_ = source.frame_period_;
  frequency_warping_ = source.frequency_warping_;
  gamma_stage_ = source.gamma_stage_;
  f0_box_cox_lambda_ = source.f0_box_cox_lambda_;
  window_sets_ = source.window_sets_;
  gv_models_ = source.gv_models_;
  model_types_ = source.model_types_;
  checksum_ = source.checksum_;
  f0_gtd_ = source.f0_gtd_;
  has_mixed_excitation_ = source.has_mixed_excitation_;
  // Append is the only step here that can fail, and every other field has already been copied when
  // it does.
  if (!regression_class_mapping_.Append(source.regression_class_mapping_)) {
    LYRRA_LOG_ERROR("Failed to copy adaptation regression class mapping!");
    return false;
  }
  return true;
}

bool HmmVoice::LoadFromFile(const std::string& path) {
  SimpleFileResource file;
  if (!file.Open(path, false, nullptr)) {
    LYRRA_LOG_ERROR("Failed to open \"%s\"", path.c_str());
    return false;
  }
  VoiceInfo info;
  // The voice header is consumed first, so Load starts right after it; only kUnknown is refused
  // here.
  if (info.ReadHeader(&file) == VoiceInfo::kUnknown) {
    LYRRA_LOG_ERROR("Invalid type. Voice header possibly missing");
    return false;
  }
  if (!Load(&file, nullptr)) {
    LYRRA_LOG_ERROR("condition failed: Load(&fr)");
    return false;
  }
  return true;
}

bool HmmVoice::Compare(const HmmVoice& other, float tolerance) const {
  const struct {
    bool differs;
    const char* message;
  } kFields[] = {
      {checksum_ != other.checksum_, "Checksum values differ"},
      {compression_type_ != other.compression_type_,
       "Compression types differ"},
      {voice_type_ != other.voice_type_, "Voice types differ"},
      {sample_rate_ != other.sample_rate_, "Sample rates differ"},
      {frame_period_ != other.frame_period_, "Frame periods differ"},
      {frequency_warping_ != other.frequency_warping_,
       "Frequency warping factors differ"},
      {gamma_stage_ != other.gamma_stage_, "Gamma stage factors differ"},
      {f0_box_cox_lambda_ != other.f0_box_cox_lambda_,
       "Box cox factors differ"},
      {has_mixed_excitation_ != other.has_mixed_excitation_,
       "Existance of mixed excitation differs"},
      {f0_gtd_ != other.f0_gtd_, "F0 GTD flags differ"},
      {owns_data_ != other.owns_data_, "Data owner differs"},
      {model_types_.size() != other.model_types_.size(),
       "Model types differ"},
  };
  // Fields are checked in table order, and only the first difference is logged; these values are
  // compared exactly, and tolerance applies only to window and GV coefficients.
  for (const auto& field : kFields) {
    if (field.differs) {
      LYRRA_LOG_INFO("%s", field.message);
      return false;
    }
  }
  // With equal sizes, the stream types must also match position by position.
  for (size_t i = 0; i < model_types_.size(); ++i) {
    if (model_types_[i] != other.model_types_[i]) {
      LYRRA_LOG_INFO("Model type %d differs", static_cast<int>(i));
      return false;
    }
  }
  // Only keys present in this voice are looked up in other, so entries found only in other are not
  // reported.
  for (const auto& entry : window_sets_) {
    const auto found = other.window_sets_.find(entry.first);
    if (found == other.window_sets_.end()) {
      LYRRA_LOG_INFO("Dynamic window differs (first)");
      return false;
    }
    // Equals compares extents and coefficients, the latter within tolerance, inclusive.
    if (!entry.second->Equals(*found->second, tolerance)) {
      LYRRA_LOG_INFO("Dynamic window differs (second)");
      return false;
    }
  }
  for (const auto& entry : gv_models_) {
    const auto found = other.gv_models_.find(entry.first);
    if (found == other.gv_models_.end()) {
      LYRRA_LOG_INFO("GV models differ (first)");
      return false;
    }
    const GvModel& a = *entry.second;
    const GvModel& b = *found->second;
    // The dimension is checked here so both sizes are logged; GvModel::Compare would fail on it
    // too.
    if (a.dimension() != b.dimension()) {
      LYRRA_LOG_INFO("Different sizes (%d, %d)", a.dimension(),
                     b.dimension());
      return false;
    }
    LYRRA_LOG_DEBUG("%d dimensions", a.dimension());
    if (!GvModel::Compare(a, b, tolerance)) {
      LYRRA_LOG_INFO("GV models differ (second)");
      return false;
    }
  }
  // The regression class mappings must match exactly, with no tolerance.
  if (!regression_class_mapping_.Equals(other.regression_class_mapping_)) {
    LYRRA_LOG_INFO("Adaptation regression class mappings differ!");
    return false;
  }
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
