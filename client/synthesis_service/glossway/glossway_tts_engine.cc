/*
 * Adapts the Gloss Way engine to the synthesis service. Init opens the project through memory file
 * resources, builds resources, synthesizer and text normaliser in that order, and reads the
 * voice's name, language, region, rate, gender and quality. SynthesizeText copies the service
 * request into a GlosswayTtsRequest, normalises and synthesizes it, then hands off to StreamAudio.
 * StreamAudio sends word timepoints, pulls buffers from the synthesizer, applies the volume gain
 * and passes them to the receiver. A process-wide flag set by the first synthesis, guarded by a
 * mutex, gates engine log messages, and without debug logging their quoted text is replaced by its
 * length.
 */
#include "client/synthesis_service/glossway/glossway_tts_engine.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/transducer_error_policy.h"
#include "client/synthesis_service/service_log.h"
#include "client/synthesis_service/tts_request.h"
#include "engine/common/core/feature_reads.h"
#include "engine/common/core/logger.h"
#include "plugin/memory_file/capsa_memory_file_resource.h"
#include "speech/lyrra/public/glossway_output_info.pb.h"

namespace speech_client_synthesis_service {
namespace {

using speech::lyrra::CapsaMemoryFileResource;
using speech::lyrra::FileResource;
using speech::lyrra::SynthesisOutput;
using speech::lyrra::SynthesisState;
using speech::lyrra::TextOf;
using speech::lyrra::TreeMap;
using speech::lyrra::Val;

// The engine opens every data file by name among the registered memory
// files.
class MemoryFileFactory : public speech::lyrra::FileResourceFactoryBase {
 public:
  std::unique_ptr<FileResource> NewResource() override {
    return std::make_unique<CapsaMemoryFileResource>();
  }
};

// Process-wide, shared by every adapter and never destroyed. The mutex is
// made by the first Init, before the sink that reads the flag is
// installed.
Mutex* g_current_request_mutex = nullptr;
// Set by the first synthesis. Spoken text is private, so the sink's rule
// "nothing before the first synthesis" keeps a flag rather than the text.
bool g_synthesis_started = false;

// Code points of UTF-8 text: every byte that does not continue a sequence.
int CodePointCount(const std::string& text) {
  int count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code
  // points: a two-byte "é" counts 1.
  for (unsigned char c : text) count += (c & 0xc0) != 0x80;
  return count;
}

bool IsWordByte(char c) {
  // The byte is cast first because std::isalnum is undefined for negative values other than EOF,
  // which bytes above 0x7f would be as char.
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// `text` with every quoted stretch ("..." or '...') replaced by its length
// in code points. A quote opens a stretch where no word goes on before it,
// and closes it where no word goes on after it, so apostrophes in words
// open and close nothing; a stretch that is not closed runs to the end.
std::string WithoutQuotedText(const std::string& text) {
  std::string shown;
  size_t i = 0;
  while (i < text.size()) {
    const char quote = text[i];
    // A quote right after a letter or digit, as in it's, is copied as a plain character.
    const bool opens = (quote == '"' || quote == '\'') &&
                       (i == 0 || !IsWordByte(text[i - 1]));
    if (!opens) {
      shown.push_back(text[i++]);
      continue;
    }
    size_t close = i + 1;
    // Scans for the same quote kind that is not followed by a word character. When none is found,
    // close stops at text.size() and the stretch runs to the end.
    while (close < text.size() &&
           (text[close] != quote ||
            (close + 1 < text.size() && IsWordByte(text[close + 1])))) {
      ++close;
    }
    // For 'it's me', the inner apostrophe is followed by s and does not close, so the output is
    // '(7 code points)'.
    const int length = CodePointCount(text.substr(i + 1, close - i - 1));
    shown += quote + ("(" + std::to_string(length) + " code points)") + quote;
    // Skips the closing quote, or moves past the end when none was found.
    i = close + 1;
  }
  return shown;
}

// Engine messages quote the tokens and words they work on, which come from
// the request: the quoted text shows only while the engine logs at debug
// level.
void EngineLogSink(int level, const char* tag, const char* text) {
  // Only levels above info, up to and including fatal, are forwarded: warning as WARNING and the
  // rest as ERROR.
  if (level <= speech::lyrra::kLogLevelInfo ||
      level > speech::lyrra::kLogLevelFatal) {
    return;
  }
  bool started;
  {
    // Init creates this mutex before installing the sink. Only the flag is read under the lock,
    // and the logging happens outside it.
    ScopedLock lock(*g_current_request_mutex);
    started = g_synthesis_started;
  }
  if (!started) return;
  const std::string shown =
      speech::lyrra::Logger::GetInstance().IsEnabled(
          speech::lyrra::kLogLevelDebug)
          ? std::string(text)
          : WithoutQuotedText(text);
  if (level == speech::lyrra::kLogLevelWarning) {
    SERVICE_LOG(WARNING) << tag << shown;
  } else {
    SERVICE_LOG(ERROR) << tag << shown;
  }
}

// Error lines name the input by its length, never by its text.
std::string InputForLog(const GlosswayTtsRequest& request,
                        const speech::lyrra::markup::Sentence* first,
                        const speech::lyrra::Sentence* second) {
  std::string input;
  // Prefers the request's text, then `second`, then `first`. Only the count reaches the log, as in
  // "(5 code points)".
  if (request.text() != nullptr) {
    input = request.text();
  } else if (second != nullptr) {
    input = second->Utf8DebugString();
  } else if (first != nullptr) {
    input = first->Utf8DebugString();
  }
  return "(" + std::to_string(CodePointCount(input)) + " code points)";
}

// The string definition `name` of `params`; false when it is missing or of
// another kind.
bool GetString(const TreeMap& params, const char* name, std::string* value) {
  // Contains is checked first, so Get is called only for a name that is present.
  if (!params.Contains(name)) return false;
  const Val* val = params.Get(name);
  if (val->type() != Val::STRING) return false;
  *value = val->GetString();
  return true;
}

// The project's text definition of `key`; false when it has none (a
// definition of another kind counts as none).
bool ProjectText(const speech::lyrra::ProjectFile& project, const char* key,
                 std::string* text) {
  if (!project.HasKey(key)) return false;
  const char* value = project.GetCString(key);
  if (value == nullptr) return false;
  *text = value;
  return true;
}

}  // namespace

GlosswayTtsEngine::GlosswayTtsEngine(const std::string& project_file,
                                     const std::string& path_prefix)
    : project_file_(project_file),
      path_prefix_(path_prefix),
      factory_(std::make_unique<MemoryFileFactory>()) {
  voice_.engine = "Gloss Way";
}

// Releases normaliser, synthesizer and resources in that order before the members are destroyed.
GlosswayTtsEngine::~GlosswayTtsEngine() { ReleaseSynthesis(); }

float GlosswayTtsEngine::VolumeToGain(float volume, float range) {
  if (volume <= 0.0f) return 0.0f;
  // 1 is unity gain, and each unit of volume is range / 2 powers of ten. With range 5, volume 0.5
  // gives 10^-1.25, about 0.056. Zero or below gives silence instead of a small gain.
  return static_cast<float>(std::pow(10.0, (volume - 1.0) * range / 2.0));
}

void GlosswayTtsEngine::ReleaseSynthesis() {
  // The normaliser and the synthesizer point into the resources, so they
  // go first: the reverse of the order of creation.
  normalizer_.reset();
  synthesizer_.reset();
  resources_.reset();
}

int GlosswayTtsEngine::Shutdown() {
  ReleaseSynthesis();
  return kTtsOk;
}

int GlosswayTtsEngine::SelectVoice(int index) {
  // Only index 0 is accepted. Any other index is logged and refused.
  if (index == 0) return kTtsOk;
  SERVICE_LOG(ERROR) << "Voice index " << index << " is out of range";
  return kTtsFailed;
}

int GlosswayTtsEngine::Init() {
  MakeTransducerErrorsNonFatal();
  if (g_current_request_mutex == nullptr) {
    // Created once and released from its owner, so it outlives every engine. Later Inits reuse it.
    g_current_request_mutex = threading_.CreateMutex().release();
  }
  // Installed only after the mutex exists, since the sink locks it.
  speech::lyrra::Logger::GetInstance().SetSink(&EngineLogSink);
  SERVICE_LOG(INFO) << "Initializing with path '" << project_file_ << "'";

  auto file = std::make_unique<CapsaMemoryFileResource>();
  if (!file->Open(project_file_, false, nullptr)) {
    SERVICE_LOG(ERROR) << "Failed to open gwp file \"" << project_file_
                       << "\"";
    return kTtsFailed;
  }
  auto project = std::make_unique<speech::lyrra::ProjectFile>();
  if (!project->Load(file.get())) {
    std::printf("Failed to load gwp file");
    return kTtsFailed;
  }
  file.reset();
  project->SetPrefix(path_prefix_);

  // The old objects may point into the old project: release them first.
  ReleaseSynthesis();
  project_ = std::move(project);
  resources_ = std::make_unique<speech::lyrra::SynthesizerResources>();
  // The same memory file factory serves both factory arguments, so the synthesizer opens its data
  // among the registered memory files.
  synthesizer_ = speech::lyrra::Synthesizer::Create(
      project_.get(), true, resources_.get(), factory_.get(), factory_.get());
  if (synthesizer_ == nullptr) {
    SERVICE_LOG(ERROR) << "Fatal error in loading synthesizer data";
    return kTtsFailed;
  }
  normalizer_ = std::make_unique<speech::lyrra::TextNormalizer>();
  if (!normalizer_->Load(project_.get(), resources_.get(), factory_.get(),
                         factory_.get())) {
    // Every failure from here on releases the synthesizer and normaliser, so SynthesizeText finds
    // them null and reports that no voice is loaded.
    ReleaseSynthesis();
    SERVICE_LOG(ERROR) << "Fatal error in loading text normalizer data";
    return kTtsFailed;
  }

  std::string description;
  // The description is optional. It is read first because it is the name of last resort.
  ProjectText(*project_, "VoiceDescription", &description);
  // ServerVoiceName wins over ServerName. When both are absent the description is used, and
  // without a description Init fails.
  if (!ProjectText(*project_, "ServerVoiceName", &voice_.name) &&
      !ProjectText(*project_, "ServerName", &voice_.name)) {
    SERVICE_LOG(WARNING) << "ServerName and ServerVoiceName not found in "
                            "project, using VoiceDescription";
    if (description.empty()) {
      ReleaseSynthesis();
      SERVICE_LOG(ERROR) << "Neither ServerVoiceName, ServerName, or "
                            "VoiceDescription found in project";
      return kTtsFailed;
    }
    voice_.name = description;
  }

  const TreeMap& params = *synthesizer_->params();
  if (!GetString(params, "language_code", &voice_.language)) {
    ReleaseSynthesis();
    SERVICE_LOG(ERROR) << "Failed to find language_code in the configuration "
                          "data";
    return kTtsFailed;
  }
  if (!GetString(params, "accent", &voice_.region)) {
    ReleaseSynthesis();
    SERVICE_LOG(ERROR) << "Failed to find accent in the configuration data";
    return kTtsFailed;
  }
  // An accent of RP is reported as region GB.
  if (voice_.region == "RP") voice_.region = "GB";
  if (!params.Contains("engine_sample_rate") ||
      params.Get("engine_sample_rate")->type() != Val::INT) {
    ReleaseSynthesis();
    SERVICE_LOG(ERROR) << "Failed to find engine_sample_rate in the "
                          "configuration data";
    return kTtsFailed;
  }
  // Read as 64 bits and checked positive before it is narrowed to int.
  const int64_t rate = params.Get("engine_sample_rate")->GetInt();
  // The service resamples from this rate, which must be positive.
  if (rate <= 0) {
    ReleaseSynthesis();
    SERVICE_LOG(ERROR) << "engine_sample_rate " << rate
                       << " in the configuration data is not positive";
    return kTtsFailed;
  }
  voice_.sample_rate = static_cast<int>(rate);
  std::string value;
  // gender and synthesis_method are optional, and an unrecognised value only warns and leaves
  // voice_ as it was.
  if (params.Contains("gender")) {
    value = TextOf(*params.Get("gender"));
    if (value == "male") {
      voice_.gender = kGenderMale;
    } else if (value == "female") {
      voice_.gender = kGenderFemale;
    } else {
      SERVICE_LOG(WARNING) << "Couldn't parse 'gender' field of config file: "
                              "got '"
                           << value << "'";
    }
  }
  if (params.Contains("synthesis_method")) {
    value = TextOf(*params.Get("synthesis_method"));
    if (value == "unit_selection") {
      voice_.quality = kQualityUnitSelection;
    } else if (value == "hmm" || value == "embedded_hmm") {
      voice_.quality = kQualityHmm;
    } else {
      SERVICE_LOG(WARNING) << "Couldn't parse 'synthesis_method' field of "
                              "config file; got '"
                           << value << "'";
    }
  }

  if (SelectVoice(0) != kTtsOk) {
    ReleaseSynthesis();
    SERVICE_LOG(ERROR) << "Could not set default voice.";
    return kTtsFailed;
  }
  SERVICE_LOG(INFO) << "GlosswayTtsEngine::Init succeeded for Name: "
                    << voice_.name;
  if (!description.empty()) {
    SERVICE_LOG(INFO) << "GlosswayTtsEngine::Init succeeded for Description: "
                      << description;
  }
  return kTtsOk;
}

int GlosswayTtsEngine::SynthesizeText(TtsRequest& request,
                                      TtsGenericDataReceiver<short>& receiver,
                                      int16_t buffer[], int buffer_size,
                                      int* samples_out) {
  // Zeroed first so every early return reports no samples.
  if (samples_out != nullptr) *samples_out = 0;
  // Only a failed or released Init leaves no synthesizer.
  if (synthesizer_ == nullptr || normalizer_ == nullptr) {
    SERVICE_LOG(ERROR) << "No voice is loaded for synthesis";
    return kTtsFailed;
  }
  GlosswayTtsRequest glossway;
  // Any result other than kTtsOk from the copy is passed back unchanged.
  const int copied = request.CopyTo(glossway);
  if (copied != kTtsOk) return copied;
  std::unique_ptr<speech::lyrra::markup::Sentence> first;
  std::unique_ptr<speech::lyrra::Sentence> second;
  glossway.BuildSentences(&first, &second);
  {
    ScopedLock lock(*g_current_request_mutex);
    // From here on, engine warnings and errors reach the service log. The flag is set before
    // normalisation, so that step's messages are forwarded too.
    g_synthesis_started = true;
  }

  std::unique_ptr<SynthesisOutput> output =
      second != nullptr ? normalizer_->NormalizeMarkup(second.get())
                        : normalizer_->NormalizeText(first.get());
  if (output == nullptr) {
    SERVICE_LOG(ERROR) << "Failed to perform text normalization for input "
                       << InputForLog(glossway, first.get(), second.get());
    return kTtsFailed;
  }
  if (!synthesizer_->Synthesize(output.get())) {
    SERVICE_LOG(ERROR) << "Failed to convert wordids to units (main synthesis "
                          "step) for input "
                       << InputForLog(glossway, first.get(), second.get());
    return kTtsFailed;
  }
  const int result = StreamAudio(output.get(), glossway, receiver, buffer,
                                 buffer_size, samples_out);
  // Only kTtsFailed is logged. A receiver asking to stop is not treated as a failure.
  if (result == kTtsFailed) {
    SERVICE_LOG(ERROR) << "Failed to generate waveform for input "
                       << InputForLog(glossway, first.get(), second.get());
  }
  return result;
}

int GlosswayTtsEngine::StreamAudio(SynthesisOutput* output,
                                   GlosswayTtsRequest& request,
                                   TtsGenericDataReceiver<short>& receiver,
                                   int16_t buffer[], int buffer_size,
                                   int* samples_out) {
  std::unique_ptr<SynthesisState> state = synthesizer_->StartStreaming(output);
  if (state == nullptr) {
    SERVICE_LOG(ERROR) << "Failed to initialize streaming synthesis";
    return kTtsFailed;
  }
  // Timepoints go out before any audio. Failing to produce them is logged, and streaming goes on.
  if (SendTimepoints(*output, request) == kTtsFailed) {
    SERVICE_LOG(ERROR) << "Failed to send timepoint info";
  }
  const float volume = request.volume();
  // Gain is computed once per request with range 5, and the float comparison skips scaling at
  // exactly 1.
  const float gain = volume != 1.0f ? VolumeToGain(volume, 5.0f) : 1.0f;
  int total = 0;
  int result = kTtsOk;
  int go = kReceiveContinue;
  // Loops until the synthesizer finishes or the receiver answers anything other than
  // kReceiveContinue, whether stop or error.
  while (state->status() != SynthesisState::kFinished &&
         go == kReceiveContinue) {
    const int n =
        synthesizer_->StreamNextBuffer(output, buffer, buffer_size,
                                       state.get());
    // A failed state returns at once, without calling Done, and reports the samples already
    // delivered.
    if (state->status() == SynthesisState::kFailed) {
      if (samples_out != nullptr) *samples_out = total;
      return kTtsFailed;
    }
    if (volume != 1.0f) {
      for (int i = 0; i < n; ++i) {
        const float scaled = buffer[i] * gain;
        // Clamped in float before narrowing, since a gain above 1 can push samples past int16:
        // 20000 at gain 2 becomes 32767.
        buffer[i] = scaled >= 32767.0f    ? 32767
                    : scaled <= -32768.0f ? -32768
                                          : static_cast<int16_t>(scaled);
      }
    }
    // Passed on as mono at the voice's rate. An error answer fails the result, but this buffer
    // still counts toward the total.
    go = receiver.Receive(voice_.sample_rate, 1, buffer, n);
    if (go == kReceiveError) result = kTtsFailed;
    total += n;
  }
  // Done is reached on every path except a failed state or a failed start. A nonzero answer from
  // Done fails the request.
  const int done = receiver.Done();
  if (samples_out != nullptr) *samples_out = total;
  if (done != 0) result = kTtsFailed;
  return result;
}

int GlosswayTtsEngine::SendTimepoints(const SynthesisOutput& output,
                                      GlosswayTtsRequest& request) {
  TtsTimepointListener* listener = request.timepoint_listener();
  if (listener == nullptr) return kTtsOk;
  // A negative position means nothing has been reported yet for this request, so one timepoint at
  // time 0, position 0 is sent first.
  if (request.last_timepoint_position() < 0) {
    listener->OnTimepoint(0.0f, 0);
    request.set_last_timepoint_position(0);
  }
  speech::lyrra::output_info::Utterance info;
  if (!synthesizer_->GenerateOutputInfo(output, &info)) {
    SERVICE_LOG(ERROR) << "Error generating timepoint info: "
                          "GenerateOutputInfo failed";
    return kTtsFailed;
  }
  for (const speech::lyrra::output_info::Word& word : info.word()) {
    // A word naming no token of the list is skipped, not fatal.
    if (word.token_index() < 0 || word.token_index() >= info.token_size()) {
      continue;
    }
    const speech::lyrra::output_info::Token& token =
        info.token(word.token_index());
    // Words that end at or before the last reported position are skipped, so the positions sent
    // only increase.
    if (!token.has_end() ||
        token.end().unicode_index() <= request.last_timepoint_position()) {
      continue;
    }
    bool sent = false;
    // Searches syllables and phonemes backwards for the last end time. The word's timepoint is
    // then the latest phoneme end known, and a word with none sends nothing.
    for (int s = word.syllable_size() - 1; s >= 0 && !sent; --s) {
      const speech::lyrra::output_info::Syllable& syllable = word.syllable(s);
      for (int p = syllable.phoneme_size() - 1; p >= 0; --p) {
        if (!syllable.phoneme(p).has_end_time_sec()) continue;
        listener->OnTimepoint(syllable.phoneme(p).end_time_sec(),
                              token.end().unicode_index());
        request.set_last_timepoint_position(token.end().unicode_index());
        sent = true;
        break;
      }
    }
  }
  return kTtsOk;
}

}  // namespace speech_client_synthesis_service
