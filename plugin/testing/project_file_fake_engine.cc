/*
 * A test engine that reads a few settings from a project file among the in-memory files and
 * produces a fixed, computable signal instead of speech. Init must succeed before the single voice
 * can be seen. SynthesizeText splits the request's text into words at spaces and reports every
 * word's timepoint before any audio. It then streams samples_per_word samples per word to the
 * receiver in chunks no larger than the caller's buffer, and ends with the receiver's Done.
 */
#include "plugin/testing/project_file_fake_engine.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "client/synthesis_service/tts_request.h"
#include "engine/common/core/utf8_code_points.h"
#include "plugin/memory_file/capsa_memory_file_resource.h"

namespace speech_lyrra_vitrel_capsa {

namespace scs = speech_client_synthesis_service;

int16_t ProjectFileFakeEngine::SampleAt(int64_t i) {
  // i*37 % 20011 lies in 0..20010 for the non-negative indices used here, so the result spans
  // -10005..10005 and fits int16. For example, i = 1 gives 37 - 10005 = -9968.
  return static_cast<int16_t>((i * 37) % 20011 - 10005);
}

// The path prefix is accepted to match the factory signature but is not used.
ProjectFileFakeEngine::ProjectFileFakeEngine(
    const std::string& project_file, const std::string& /*prefix*/)
    : project_file_(project_file) {
  voice_.name = "Fake";
  voice_.engine = "Fake";
  voice_.language = "en";
  voice_.sample_rate = 44100;
}

int ProjectFileFakeEngine::Init() {
  std::unique_ptr<speech::lyrra::CapsaMemoryFileResource> file =
      speech::lyrra::OpenMemoryFile(project_file_, false);
  std::string text;
  // A failed read makes Init fail and leaves initialised_ false, so no voice is offered.
  if (file->ReadToString(&text, -1) < 0) return -1;
  std::istringstream lines(text);
  std::string key;
  int value;
  // Reading stops at the first key that is not followed by an integer. Unknown keys are skipped,
  // and a repeated key keeps its last value.
  while (lines >> key >> value) {
    if (key == "sample_rate") voice_.sample_rate = value;
    if (key == "samples_per_word") samples_per_word_ = value;
    // This returns before initialised_ is set, but any settings read on earlier lines have already
    // taken effect.
    if (key == "fail_init" && value != 0) return -1;
  }
  initialised_ = true;
  return 0;
}

const scs::TtsVoice* ProjectFileFakeEngine::GetVoice(int index) {
  return initialised_ && index == 0 ? &voice_ : nullptr;
}

int ProjectFileFakeEngine::SynthesizeText(
    scs::TtsRequest& request, scs::TtsGenericDataReceiver<short>& receiver,
    int16_t buffer[], int buffer_size, int* samples_out) {
  if (samples_out != nullptr) *samples_out = 0;
  // Word ends as code point positions.
  std::vector<int32_t> code_points;
  speech::lyrra::DecodeUtf8(request.text(), &code_points);
  std::vector<int> word_ends;
  // A word ends at a non-space code point that is followed by a space or by the end of the text.
  // For "hi  you", the ends are 2 and 7. Only ' ' separates words, so tabs and newlines stay
  // inside words.
  for (size_t i = 0; i < code_points.size(); ++i) {
    const bool in_word = code_points[i] != ' ';
    const bool next_in_word = i + 1 < code_points.size() && code_points[i + 1] != ' ';
    if (in_word && !next_in_word) word_ends.push_back(static_cast<int>(i + 1));
  }
  if (scs::TtsTimepointListener* listener = request.timepoint_listener()) {
    for (size_t w = 0; w < word_ends.size(); ++w) {
      // Word w ends at (w+1)*samples_per_word/sample_rate seconds. With the defaults, 2205/44100
      // gives 0.05 s for the first word and 0.1 s for the second.
      listener->OnTimepoint(
          static_cast<float>((w + 1) * samples_per_word_) / voice_.sample_rate,
          word_ends[w]);
    }
  }
  // Computed in 64 bits, so a long text times samples_per_word does not overflow int before
  // chunking.
  const int64_t total = static_cast<int64_t>(word_ends.size()) * samples_per_word_;
  int result = 0;
  int64_t done = 0;
  // The sample index keeps counting across chunks, so the signal does not depend on buffer_size. A
  // Receive result of 1 continues, 2 records an error and stops, and anything else stops without
  // an error.
  while (done < total) {
    const int n = static_cast<int>(std::min<int64_t>(buffer_size, total - done));
    for (int k = 0; k < n; ++k) buffer[k] = SampleAt(done + k);
    const int go = receiver.Receive(voice_.sample_rate, 1, buffer, n);
    done += n;
    if (go == 2) result = -1;
    if (go != 1) break;
  }
  // Done is called even after the receiver stopped the stream; a nonzero answer from it also fails
  // the call.
  if (receiver.Done() != 0) result = -1;
  // This counts every sample handed to the receiver, including the chunk on which it asked to
  // stop.
  if (samples_out != nullptr) *samples_out = static_cast<int>(done);
  return result;
}

std::unique_ptr<scs::TtsEngine> CreateProjectFileFakeEngine(
    const std::string& project_file, const std::string& path_prefix) {
  return std::make_unique<ProjectFileFakeEngine>(project_file, path_prefix);
}

}  // namespace speech_lyrra_vitrel_capsa
