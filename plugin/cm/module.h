// The module and its instances, one per embedding page element.
//
// The module defines cm::CreateModule; the host calls it once, then
// CreateInstance for each element, Init with the element's attributes, and
// HandleMessage for every page message, all on the main thread.

#ifndef PLUGIN_CM_MODULE_H_
#define PLUGIN_CM_MODULE_H_

#include <cstdint>

#include "plugin/cm/core.h"
#include "plugin/cm/var.h"

namespace cm {

using InstanceHandle = int32_t;

class Instance {
 public:
  explicit Instance(InstanceHandle handle) : handle_(handle) {}
  virtual ~Instance() = default;
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // The element's attributes; false refuses the element.
  virtual bool Init(uint32_t argc, const char* argn[], const char* argv[]) {
    (void)argc, (void)argn, (void)argv;
    return true;
  }
  // One message of the page.
  virtual void HandleMessage(const Var& message) { (void)message; }

  // Sends `message` to the page unchanged. Main thread only.
  void PostMessage(const Var& message);

  InstanceHandle handle() const { return handle_; }

 private:
  InstanceHandle handle_;
};

class Module {
 public:
  // The module is process-wide: the first one constructed is Get()'s.
  Module();
  virtual ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  static Module* Get();

  virtual Instance* CreateInstance(InstanceHandle handle) = 0;

  Core* core() { return &core_; }

 private:
  Core core_;
};

// Defined by the module; returns a new module object.
Module* CreateModule();

}  // namespace cm

#endif  // PLUGIN_CM_MODULE_H_
