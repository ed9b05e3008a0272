/*
 * Keeps the process-wide module pointer and delivers an instance's messages to the host's reply
 * hook, ending the process when called off the bound main thread.
 */
#include "plugin/cm/module.h"

#include <cstdio>
#include <cstdlib>

#include "plugin/cm/host_config.h"
#include "plugin/cm/main_loop.h"

namespace cm {

namespace {
Module* g_module = nullptr;
}  // namespace

void Instance::PostMessage(const Var& message) {
  if (!MainLoop::Get().IsMainThread()) {
    // A browser would crash the module here; say so and stop.
    std::fprintf(stderr, "cm: PostMessage off the main thread\n");
    std::abort();
  }
  const HostConfig& config = GetHostConfig();
  if (config.on_reply) {
    // A message that is not a string reaches the hook as an empty string.
    config.on_reply(handle_, message.is_string() ? message.AsString() : "");
  }
}

Module::Module() {
  // Only a module built while none is recorded becomes Get()'s; destroying it clears the slot for
  // a later one.
  if (g_module == nullptr) g_module = this;
}

Module::~Module() {
  if (g_module == this) g_module = nullptr;
}

Module* Module::Get() { return g_module; }

}  // namespace cm
