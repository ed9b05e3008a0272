// The state behind one embedding page element: it carries the page
// commands, listens to the data-file loader, builds the engine objects once
// every data file is in memory, and turns loading progress, word
// timepoints and the end of each utterance into the page replies
// "percent:%d", "event:%d:%.6f:%d" and "end:%d".

#ifndef PLUGIN_CAPSA_CAPSA_TTS_PLUGIN_H_
#define PLUGIN_CAPSA_CAPSA_TTS_PLUGIN_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/synthesis_service/runnable.h"
#include "client/synthesis_service/threading.h"
#include "client/synthesis_service/tts_engine.h"
#include "client/synthesis_service/tts_service.h"
#include "client/synthesis_service/tts_timepoint_listener.h"
#include "plugin/capsa/capsa_audio_output.h"
#include "plugin/capsa/tts_data_file_loader.h"

namespace speech_lyrra_vitrel_capsa {

class CapsaTtsInstance;

class CapsaTtsPlugin : public TtsDataFileListener {
 public:
  static constexpr int32_t kDefaultChunkSize = 4096;
  static constexpr int32_t kMinChunkSize = 64;
  static constexpr int32_t kMaxChunkSize = 65535;

  // Creates the loader and prints "CapsaTtsPlugin ctor".
  explicit CapsaTtsPlugin(CapsaTtsInstance* instance);
  // Stops the service when there is one. The loader stays: the in-memory
  // files point into its buffers for the life of the process.
  ~CapsaTtsPlugin();
  CapsaTtsPlugin(const CapsaTtsPlugin&) = delete;
  CapsaTtsPlugin& operator=(const CapsaTtsPlugin&) = delete;

  void Init() {}

  // The page commands, on the main thread. Each posts its own reply.
  void StartService(const std::vector<std::string>& arguments);
  void Speak(const std::vector<std::string>& arguments);
  void Stop();
  void Status();
  void StopService();
  void AddDataFile(const std::vector<std::string>& arguments);
  void RemoveDataFile(const std::vector<std::string>& arguments);
  void AddMemoryFile(const std::vector<std::string>& arguments);
  void SetProjectFileAndPrefix(const std::vector<std::string>& arguments);
  void CloseAudioChannel();

  // TtsDataFileListener, on the main thread.
  void OnFilesLoaded() override;
  void OnProgress(int percent) override;
  void OnLoadFailed() override;

  // A word of utterance `utterance_id` ends at `seconds` and text position
  // `text_position`; on the service thread.
  void OnTimepoint(int32_t utterance_id, float seconds, int text_position);
  // The audio of utterance `utterance_id` has been played; on the audio
  // thread.
  void UtteranceDone(int32_t utterance_id);

  bool initialised() const { return initialised_; }
  int32_t chunk_size() const { return chunk_size_; }

 private:
  void Reply(const std::string& reply);

  CapsaTtsInstance* const instance_;
  bool initialised_ = false;
  bool pending_start_ = false;
  int32_t chunk_size_ = kDefaultChunkSize;
  std::unique_ptr<speech_client_synthesis_service::Threading> threading_;
  std::unique_ptr<speech_client_synthesis_service::TtsEngine> engine_;
  std::unique_ptr<CapsaAudioOutput> audio_output_;
  std::unique_ptr<speech_client_synthesis_service::TtsService> service_;
  // Never released (see the destructor).
  TtsDataFileLoader* const loader_;
  std::string project_file_;
  std::string path_prefix_;
};

// Travels with one utterance: it reports the utterance's word timepoints
// and, when its audio has been played, its end, both with the utterance's
// own id. It owns itself: Run() deletes it, and a holder that drops the
// utterance deletes it unrun.
class UtteranceCallback
    : public speech_client_synthesis_service::Runnable,
      public speech_client_synthesis_service::TtsTimepointListener {
 public:
  UtteranceCallback(CapsaTtsPlugin* plugin, int32_t utterance_id)
      : plugin_(plugin), utterance_id_(utterance_id) {}

  void Run() override;
  void OnTimepoint(float seconds, int text_position) override;

 private:
  CapsaTtsPlugin* const plugin_;
  const int32_t utterance_id_;
};

}  // namespace speech_lyrra_vitrel_capsa

#endif  // PLUGIN_CAPSA_CAPSA_TTS_PLUGIN_H_
