// GlosswayTtsEngine: the service's engine over the engine proper.
//
// Holds a project file's voice: the SynthesizerResources, the
// TextNormalizer and the Synthesizer named by the project's
// "synthesis_method", all read from in-memory files (plugin/memory_file).
// It offers exactly one voice. A synthesis normalises the request's text or
// markup, synthesises it, tells the request's listener each word's end time
// before streaming the audio, and streams the audio in the service's chunk
// buffer, scaled by the request's volume.
//
//   GlosswayTtsEngine engine("voice.gwp", "voices/en");
//   if (engine.Init() != 0) ...                        // main thread
//   engine.SynthesizeText(request, receiver, chunk, size, &samples);
//
// Init installs a sink into the engine logger that forwards engine
// warnings and errors to the service log, from the first synthesis of the
// process on. What they quote (the request's tokens and words, mostly) is
// shown as its length in code points unless the engine logs at debug level.

#ifndef CLIENT_SYNTHESIS_SERVICE_GLOSSWAY_GLOSSWAY_TTS_ENGINE_H_
#define CLIENT_SYNTHESIS_SERVICE_GLOSSWAY_GLOSSWAY_TTS_ENGINE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "client/synthesis_service/glossway/glossway_tts_request.h"
#include "client/synthesis_service/threading.h"
#include "client/synthesis_service/tts_engine.h"
#include "client/synthesis_service/tts_voice.h"
#include "engine/common/core/project_file.h"
#include "engine/synthesizer/synthesis_output.h"
#include "engine/synthesizer/synthesizer.h"
#include "engine/synthesizer/synthesizer_resources.h"
#include "engine/text_normalizer/core/text_normalizer.h"

namespace speech_client_synthesis_service {

class GlosswayTtsEngine : public TtsEngine {
 public:
  // `project_file` names the registered memory file of the project;
  // `path_prefix` is put before the data file names it gives.
  GlosswayTtsEngine(const std::string& project_file,
                    const std::string& path_prefix);
  ~GlosswayTtsEngine() override;
  GlosswayTtsEngine(const GlosswayTtsEngine&) = delete;
  GlosswayTtsEngine& operator=(const GlosswayTtsEngine&) = delete;

  // Loads the project, the synthesizer and the normaliser, replacing those
  // of an earlier Init, and reads the voice's description. 0, or -1 after
  // logging why.
  int Init() override;
  int Shutdown() override;
  int StopSynthesis() override { return kTtsOk; }
  int GetVoiceCount() override { return synthesizer_ != nullptr ? 1 : 0; }
  const TtsVoice* GetVoice(int index) override {
    return index == 0 ? &voice_ : nullptr;
  }
  int VoiceExtension(int, void*, void*) override { return kTtsVoiceExtension; }
  int GetSampleRate(int /*voice_index*/) override { return voice_.sample_rate; }
  int SynthesizeText(TtsRequest& request,
                     TtsGenericDataReceiver<short>& receiver,
                     int16_t buffer[], int buffer_size,
                     int* samples_out) override;

  // 0 for index 0; else logged, -1.
  int SelectVoice(int index);

  // The gain of a volume: 0 at or below 0, else 10^((volume - 1) x
  // range / 2), so `range` 5 spans 50 dB below volume 1.
  static float VolumeToGain(float volume, float range);

 private:
  void ReleaseSynthesis();
  int StreamAudio(speech::lyrra::SynthesisOutput* output,
                  GlosswayTtsRequest& request,
                  TtsGenericDataReceiver<short>& receiver, int16_t buffer[],
                  int buffer_size, int* samples_out);
  int SendTimepoints(const speech::lyrra::SynthesisOutput& output,
                     GlosswayTtsRequest& request);

  std::string project_file_;
  std::string path_prefix_;
  TtsVoice voice_;
  // Makes the in-memory file resources the engine opens its files with;
  // kept, like the project, for as long as the objects loaded through it.
  std::unique_ptr<speech::lyrra::FileResourceFactoryBase> factory_;
  std::unique_ptr<speech::lyrra::ProjectFile> project_;
  std::unique_ptr<speech::lyrra::SynthesizerResources> resources_;
  std::unique_ptr<speech::lyrra::TextNormalizer> normalizer_;
  std::unique_ptr<speech::lyrra::Synthesizer> synthesizer_;
  Threading threading_;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_GLOSSWAY_GLOSSWAY_TTS_ENGINE_H_
