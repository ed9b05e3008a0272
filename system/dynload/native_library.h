// Loading native (shared) libraries on Linux, for the base library: a thin
// layer over the dynamic loader.
#ifndef SYSTEM_DYNLOAD_NATIVE_LIBRARY_H_
#define SYSTEM_DYNLOAD_NATIVE_LIBRARY_H_

#include <string>

#include "groundwork/file_path.h"
#include "groundwork/string16.h"

#define DYNLOAD_EXPORT __attribute__((visibility("default")))

namespace base {

// The dynamic loader's handle of a loaded library; null means not loaded.
typedef void* NativeLibrary;

// Why a load failed: the dynamic loader's error text.
struct DYNLOAD_EXPORT NativeLibraryLoadError {
  std::string ToString() const;

  std::string message;
};

// Opens the library at `library_path` with lazy binding. On failure returns
// null and, when `error` is not null, stores the loader's error text there.
DYNLOAD_EXPORT NativeLibrary LoadNativeLibrary(const FilePath& library_path,
                                               NativeLibraryLoadError* error);

// Closes `library`; null (not loaded) does nothing. A failure is logged as
// an error; the caller goes on.
DYNLOAD_EXPORT void UnloadNativeLibrary(NativeLibrary library);

// The address of `name` in `library`, or null when it has none.
DYNLOAD_EXPORT void* GetFunctionPointerFromNativeLibrary(NativeLibrary library,
                                                         const char* name);

// The platform's file name of the library `name`: "lib" + name + ".so".
DYNLOAD_EXPORT string16 GetNativeLibraryName(const string16& name);

}  // namespace base

#endif  // SYSTEM_DYNLOAD_NATIVE_LIBRARY_H_
