#include "system/dynload/native_library.h"

#include <dlfcn.h>

#include "groundwork/logging.h"
#include "groundwork/thread_restrictions.h"

namespace base {
namespace {

std::string LoaderError() {
  const char* text = dlerror();
  return text ? text : "";
}

}  // namespace

std::string NativeLibraryLoadError::ToString() const { return message; }

NativeLibrary LoadNativeLibrary(const FilePath& library_path,
                                NativeLibraryLoadError* error) {
  ThreadRestrictions::AssertIOAllowed();
  void* library = dlopen(library_path.value().c_str(), RTLD_LAZY);
  if (!library && error) error->message = LoaderError();
  return library;
}

void UnloadNativeLibrary(NativeLibrary library) {
  // Null is "not loaded": nothing to close (dlclose would dereference it).
  if (!library) return;
  if (dlclose(library) == 0) return;
  // A library that will not close is no reason to end the caller: log only.
  if (logging::GetMinLogLevel() <= logging::LOG_ERROR) {
    logging::LogMessage(__FILE__, __LINE__, logging::LOG_ERROR).stream()
        << "dlclose failed: " << LoaderError();
  }
}

void* GetFunctionPointerFromNativeLibrary(NativeLibrary library,
                                          const char* name) {
  return dlsym(library, name);
}

string16 GetNativeLibraryName(const string16& name) {
  return ASCIIToUTF16("lib") + name + ASCIIToUTF16(".so");
}

}  // namespace base
