/*
 * Carries one page element's commands into the synthesis service. Data files arrive through the
 * loader; once all are in, OnFilesLoaded registers them as in-memory files, builds the engine,
 * audio output, threading and service, and only then marks the plug-in initialised. Until then
 * StartService is deferred and answered "loading", and Speak is refused. Every reply, from any
 * thread, goes to the page through the owning instance.
 */
#include "plugin/capsa/capsa_tts_plugin.h"

#include <cstdio>

#include "engine/common/core/utf8_case_converter.h"
#include "plugin/capsa/capsa_tts_instance.h"
#include "plugin/capsa/engine_factory.h"
#include "plugin/capsa/page_command.h"
#include "plugin/memory_file/capsa_memory_file_resource.h"

namespace speech_lyrra_vitrel_capsa {

namespace scs = speech_client_synthesis_service;

namespace {

// Diagnostics: one flushed line on standard output.
void PrintLine(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

// Loaders live as long as the process: the in-memory files point into
// their buffers. Kept here so that they stay reachable.
TtsDataFileLoader* KeepForTheProcess(TtsDataFileLoader* loader) {
  // The vector is allocated once and never freed, so the loaders it holds are never destroyed.
  static std::vector<std::unique_ptr<TtsDataFileLoader>>* loaders =
      new std::vector<std::unique_ptr<TtsDataFileLoader>>;
  loaders->emplace_back(loader);
  return loader;
}

}  // namespace

CapsaTtsPlugin::CapsaTtsPlugin(CapsaTtsInstance* instance)
    : instance_(instance),
      loader_(KeepForTheProcess(
          new TtsDataFileLoader(instance->handle(), this))) {
  PrintLine("CapsaTtsPlugin ctor");
}

CapsaTtsPlugin::~CapsaTtsPlugin() {
  // The loader is abandoned first; the service is released before the engine, audio output and
  // threading it was built on by reference.
  loader_->Abandon();
  if (service_ != nullptr) service_->StopService();
  service_.reset();
  engine_.reset();
  audio_output_.reset();
  threading_.reset();
}

void CapsaTtsPlugin::Reply(const std::string& reply) {
  instance_->PostMessageFromAnyThread(cm::Var(reply));
}

void CapsaTtsPlugin::StartService(const std::vector<std::string>& arguments) {
  if (arguments.size() == 1) {
    // A size outside 64 to 65535, or a missing or non-numeric argument, keeps the current size:
    // "startService:256" sets 256, while "startService:16" keeps 4096. The size is used only when
    // OnFilesLoaded builds the audio output.
    const int32_t chunk_size = ParseLeadingInt(arguments[0]);
    if (chunk_size >= kMinChunkSize && chunk_size <= kMaxChunkSize) {
      std::printf("Setting chunk size to %d.\n", chunk_size);
      std::fflush(stdout);
      chunk_size_ = chunk_size;
    }
  }
  // Only the first start loads: a second pass would reload the buffers the
  // engine reads and build a second engine.
  loader_->Start();
  if (!initialised_) {
    PrintLine("Won't start yet, because not initialized.");
    // Remembered so that OnFilesLoaded starts the service then and posts the "idle" or "error"
    // reply.
    pending_start_ = true;
    Reply("loading");
    return;
  }
  pending_start_ = false;
  Reply(service_ != nullptr && service_->StartService() ? "idle" : "error");
}

void CapsaTtsPlugin::Speak(const std::vector<std::string>& arguments) {
  if (!initialised_ || arguments.size() != 6 || service_ == nullptr) {
    PrintLine("Can't speak, because not initialized.");
    Reply("error");
    return;
  }
  const double rate = ParseLeadingDouble(arguments[0]);
  const double pitch = ParseLeadingDouble(arguments[1]);
  const double volume = ParseLeadingDouble(arguments[2]);
  const int32_t utterance_id = ParseLeadingInt(arguments[3]);
  const std::string& text = arguments[4];
  speech::lyrra::SetLowercaseTable(text, arguments[5]);

  // One object serves as both completion and timepoint listener, so every event carries this
  // utterance's id; once the service accepts it, it lives until Run deletes it.
  UtteranceCallback* callback = new UtteranceCallback(this, utterance_id);
  scs::SpeakParams params;
  params.completion = callback;
  params.timepoint_listener = callback;
  // The page's values are rescaled: rate 1 becomes 0.5, and pitch 1 becomes 0.5 through 1 * 0.25 +
  // 0.25; volume passes unchanged.
  params.rate = static_cast<float>(rate * 0.5);
  params.pitch = static_cast<float>(pitch * 0.25 + 0.25);
  params.volume = static_cast<float>(volume);
  const bool accepted = service_->Speak(text, &params);
  if (!accepted) {
    // Not queued: the service is stopped, and no "end" would follow.
    delete callback;
    Reply("error");
    return;
  }
  Reply("busy");
}

void CapsaTtsPlugin::Stop() {
  if (service_ != nullptr) service_->Stop();
}

void CapsaTtsPlugin::Status() {
  if (service_ == nullptr) {
    Reply("error");
    return;
  }
  // Status codes: 0 is idle, 1 is busy, and any other value is an error.
  switch (service_->GetStatus()) {
    case 0:
      Reply("idle");
      break;
    case 1:
      Reply("busy");
      break;
    default:
      Reply("error");
      break;
  }
}

void CapsaTtsPlugin::StopService() {
  if (service_ != nullptr) service_->StopService();
}

void CapsaTtsPlugin::CloseAudioChannel() {
  if (service_ != nullptr) service_->CloseAudioChannel();
}

void CapsaTtsPlugin::AddDataFile(const std::vector<std::string>& arguments) {
  if (arguments.size() != 4) {
    PrintLine("Wrong number of arguments to AddDataFile");
    Reply("error");
    return;
  }
  // Success posts no reply here; only a refused file answers "error".
  if (!loader_->AddDataFile(arguments[0], arguments[1], arguments[2],
                            ParseLeadingInt(arguments[3]))) {
    Reply("error");
  }
}

void CapsaTtsPlugin::RemoveDataFile(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) {
    PrintLine("Wrong number of arguments to RemoveDataFile");
    Reply("error");
    return;
  }
  if (!loader_->RemoveDataFile(arguments[0])) Reply("error");
}

void CapsaTtsPlugin::AddMemoryFile(const std::vector<std::string>& arguments) {
  if (arguments.size() != 4) {
    PrintLine("Wrong number of arguments to AddMemoryFile");
    Reply("error");
    return;
  }
  if (!loader_->AddMemoryFile(arguments[0], arguments[1], arguments[2],
                              ParseLeadingInt(arguments[3]))) {
    Reply("error");
  }
}

void CapsaTtsPlugin::SetProjectFileAndPrefix(
    const std::vector<std::string>& arguments) {
  if (arguments.size() != 2) {
    PrintLine("Wrong number of arguments to SetProjectFileAndPrefix");
    Reply("error");
    return;
  }
  // Stored only, with no reply; OnFilesLoaded hands them to the engine factory, so they must be
  // set before the last file loads.
  project_file_ = arguments[0];
  path_prefix_ = arguments[1];
}

void CapsaTtsPlugin::OnFilesLoaded() {
  PrintLine("CapsaTtsPlugin: Finished all files, loading engine");
  // Each file is registered under its name with a pointer into the loader's buffer, which is why
  // loaders are kept for the process.
  for (int i = 0; i < loader_->FileCount(); ++i) {
    const std::string* contents = loader_->FileData(i);
    speech::lyrra::RegisterMemoryFile(loader_->FileName(i), contents->data(),
                                      static_cast<int64_t>(contents->size()));
  }
  // The engine may be null; then no service is built, initialised_ still becomes true, and Speak
  // and Status answer "error".
  engine_ = CreateEngine(project_file_, path_prefix_);
  audio_output_ =
      std::make_unique<CapsaAudioOutput>(instance_->handle(), chunk_size_);
  threading_ = std::make_unique<scs::Threading>();
  if (engine_ != nullptr) {
    service_ = std::make_unique<scs::TtsService>(*engine_, *audio_output_,
                                                 *threading_);
  }
  if (pending_start_) {
    Reply(service_ != nullptr && service_->StartService() ? "idle" : "error");
    pending_start_ = false;
  }
  PrintLine("CapsaTtsPlugin: Done");
  // Set even when no service could be built; the commands check service_ themselves.
  initialised_ = true;
}

void CapsaTtsPlugin::OnProgress(int percent) {
  char reply[100];
  // For example, 42 gives "percent:42".
  std::snprintf(reply, sizeof(reply), "%s:%d", "percent", percent);
  Reply(reply);
}

void CapsaTtsPlugin::OnLoadFailed() { Reply("error"); }

void CapsaTtsPlugin::OnTimepoint(int32_t utterance_id, float seconds,
                                 int text_position) {
  char reply[100];
  // For example, utterance 7 at 0.25 s and text position 12 gives "event:7:0.250000:12".
  std::snprintf(reply, sizeof(reply), "%s:%d:%.6f:%d", "event", utterance_id,
                static_cast<double>(seconds), text_position);
  Reply(reply);
}

void CapsaTtsPlugin::UtteranceDone(int32_t utterance_id) {
  char reply[100];
  // For example, utterance 7 gives "end:7".
  std::snprintf(reply, sizeof(reply), "%s:%d", "end", utterance_id);
  Reply(reply);
}

void UtteranceCallback::Run() {
  plugin_->UtteranceDone(utterance_id_);
  // The object owns itself, so nothing may touch its members after this line.
  delete this;
}

void UtteranceCallback::OnTimepoint(float seconds, int text_position) {
  plugin_->OnTimepoint(utterance_id_, seconds, text_position);
}

}  // namespace speech_lyrra_vitrel_capsa
