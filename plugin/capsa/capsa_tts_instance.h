// The module object and the instance object that exists once per embedding
// page element. Every reply of the system reaches the page through
// CapsaTtsInstance::PostMessageFromAnyThread.

#ifndef PLUGIN_CAPSA_CAPSA_TTS_INSTANCE_H_
#define PLUGIN_CAPSA_CAPSA_TTS_INSTANCE_H_

#include <cstdint>
#include <memory>

#include "plugin/capsa/capsa_tts_plugin.h"
#include "plugin/cm/completion_callback.h"
#include "plugin/cm/module.h"
#include "plugin/cm/var.h"

namespace speech_lyrra_vitrel_capsa {

class CapsaTtsModule;

class CapsaTtsInstance : public cm::Instance {
 public:
  CapsaTtsInstance(cm::InstanceHandle handle, CapsaTtsModule* module);
  ~CapsaTtsInstance() override = default;

  // The element's attributes are ignored.
  bool Init(uint32_t argc, const char* argn[], const char* argv[]) override;
  // Parses one page message and runs its command; a value that is not a
  // string is ignored.
  void HandleMessage(const cm::Var& message) override;

  // Posts `reply` to the page: at once on the main thread, otherwise from a
  // copy handed to the main thread. Safe from any thread, including one
  // that holds the ring buffer's lock.
  virtual void PostMessageFromAnyThread(const cm::Var& reply);

  CapsaTtsPlugin& plugin() { return plugin_; }

 private:
  void PostCopiedReply(int32_t result, std::shared_ptr<cm::Var> reply);

  CapsaTtsModule* const module_;
  // Drops replies still on their way when the instance goes away. Declared
  // before the plug-in, so that it outlives the plug-in's threads.
  cm::CompletionCallbackFactory<CapsaTtsInstance> callbacks_{this};
  CapsaTtsPlugin plugin_;
};

class CapsaTtsModule : public cm::Module {
 public:
  cm::Instance* CreateInstance(cm::InstanceHandle handle) override;
};

}  // namespace speech_lyrra_vitrel_capsa

#endif  // PLUGIN_CAPSA_CAPSA_TTS_INSTANCE_H_
