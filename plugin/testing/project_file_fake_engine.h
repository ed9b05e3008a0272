// A stand-in engine for tests of the page road: no voice data, a known
// signal. Not part of the module.
//
// Init reads the project file from the in-memory files, lines of
// "key value":
//   sample_rate N        Hz of the audio (44100 when absent)
//   samples_per_word N   audio per word of the text (2205 when absent)
//   fail_init 1          Init fails
// Each blank-separated word of a request's text gives samples_per_word
// samples of SampleAt(i), i counting from 0 over the utterance, and one
// timepoint, told before any audio: the word's end in seconds and the code
// point position where the word ends.

#ifndef PLUGIN_TESTING_PROJECT_FILE_FAKE_ENGINE_H_
#define PLUGIN_TESTING_PROJECT_FILE_FAKE_ENGINE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "client/synthesis_service/tts_engine.h"
#include "client/synthesis_service/tts_voice.h"

namespace speech_lyrra_vitrel_capsa {

class ProjectFileFakeEngine
    : public speech_client_synthesis_service::TtsEngine {
 public:
  // The i-th sample of every utterance.
  static int16_t SampleAt(int64_t i);

  ProjectFileFakeEngine(const std::string& project_file,
                        const std::string& prefix);

  int Init() override;
  int Shutdown() override { return 0; }
  int StopSynthesis() override { return 0; }
  int GetVoiceCount() override { return initialised_ ? 1 : 0; }
  const speech_client_synthesis_service::TtsVoice* GetVoice(int index) override;
  int VoiceExtension(int, void*, void*) override { return -4; }
  int GetSampleRate(int) override { return voice_.sample_rate; }
  int SynthesizeText(speech_client_synthesis_service::TtsRequest& request,
                     speech_client_synthesis_service::TtsGenericDataReceiver<short>&
                         receiver,
                     int16_t buffer[], int buffer_size,
                     int* samples_out) override;

 private:
  const std::string project_file_;
  speech_client_synthesis_service::TtsVoice voice_;
  int samples_per_word_ = 2205;
  bool initialised_ = false;
};

// An EngineFactory (see plugin/capsa/engine_factory.h) for
// ProjectFileFakeEngine.
std::unique_ptr<speech_client_synthesis_service::TtsEngine>
CreateProjectFileFakeEngine(const std::string& project_file,
                            const std::string& path_prefix);

}  // namespace speech_lyrra_vitrel_capsa

#endif  // PLUGIN_TESTING_PROJECT_FILE_FAKE_ENGINE_H_
