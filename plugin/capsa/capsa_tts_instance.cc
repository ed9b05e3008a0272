/*
 * Connects the page to the plug-in: HandleMessage parses each string message and hands its command
 * word to the CapsaTtsPlugin the instance owns, while replies from any thread go back through
 * PostMessageFromAnyThread, which posts at once on the main thread or queues a copy there. The
 * module creates an instance for each element.
 */
#include "plugin/capsa/capsa_tts_instance.h"

#include <cstdio>
#include <string>

#include "plugin/capsa/page_command.h"

namespace speech_lyrra_vitrel_capsa {

CapsaTtsInstance::CapsaTtsInstance(cm::InstanceHandle handle,
                                   CapsaTtsModule* module)
    : cm::Instance(handle), module_(module), plugin_(this) {}

bool CapsaTtsInstance::Init(uint32_t, const char*[], const char*[]) {
  plugin_.Init();
  return true;
}

void CapsaTtsInstance::HandleMessage(const cm::Var& message) {
  if (!message.is_string()) return;
  const PageCommand parsed = ParsePageMessage(message.AsString());
  const std::string& command = parsed.command;
  const std::vector<std::string>& arguments = parsed.arguments;
  // Command words match exactly, so "Status" falls to the last branch, which only prints and posts
  // no reply.
  if (command == "startService") {
    plugin_.StartService(arguments);
  } else if (command == "speak") {
    plugin_.Speak(arguments);
  } else if (command == "stop") {
    plugin_.Stop();
  } else if (command == "status") {
    plugin_.Status();
  } else if (command == "stopService") {
    plugin_.StopService();
  } else if (command == "addDataFile") {
    plugin_.AddDataFile(arguments);
  } else if (command == "removeDataFile") {
    plugin_.RemoveDataFile(arguments);
  } else if (command == "addMemoryFile") {
    plugin_.AddMemoryFile(arguments);
  } else if (command == "setProjectFileAndPrefix") {
    plugin_.SetProjectFileAndPrefix(arguments);
  } else if (command == "closeAudioChannel") {
    plugin_.CloseAudioChannel();
  } else {
    std::printf("CapsaTtsInstance::HandleMessage no method\n");
    std::fflush(stdout);
  }
}

void CapsaTtsInstance::PostMessageFromAnyThread(const cm::Var& reply) {
  cm::Core* core = module_->core();
  if (core->IsMainThread()) {
    PostMessage(reply);
    return;
  }
  // The reply is copied into a shared pointer because the caller's value may be gone by the time
  // the main thread runs the callback; the callback is made by this instance's factory.
  core->CallOnMainThread(
      0,
      callbacks_.NewCallback(&CapsaTtsInstance::PostCopiedReply,
                             std::make_shared<cm::Var>(reply)),
      0);
}

void CapsaTtsInstance::PostCopiedReply(int32_t /*result*/,
                                       std::shared_ptr<cm::Var> reply) {
  // This now runs on the main thread, so the call posts the reply at once.
  PostMessageFromAnyThread(*reply);
}

cm::Instance* CapsaTtsModule::CreateInstance(cm::InstanceHandle handle) {
  return new CapsaTtsInstance(handle, this);
}

}  // namespace speech_lyrra_vitrel_capsa

namespace cm {

// Entry point for the host: it gets a new CapsaTtsModule, whose CreateInstance then builds each
// instance.
Module* CreateModule() {
  return new speech_lyrra_vitrel_capsa::CapsaTtsModule;
}

}  // namespace cm
