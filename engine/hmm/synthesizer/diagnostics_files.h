// Where the HMM synthesizer may write diagnostics files. The options that
// name them ("trace_durs_file", "hmm_diag_file", "lmge_diag_file") can come
// from a request, so a name is honoured only as a plain file name inside a
// directory the host sets; without one every name is refused.

#ifndef ENGINE_HMM_SYNTHESIZER_DIAGNOSTICS_FILES_H_
#define ENGINE_HMM_SYNTHESIZER_DIAGNOSTICS_FILES_H_

#include <memory>
#include <string>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {
namespace hmm {

// Set while the engine is set up, before any synthesis; empty refuses all.
void SetDiagnosticsDirectory(const std::string& directory);
const std::string& DiagnosticsDirectory();

// The path of the file that option `option` of `options` names, inside
// the directory. Empty without a warning when the option is absent; empty
// with a warning when its value is not a string, not a plain file name
// ("", ".", "..", or holding a '/' or a NUL) or no directory is set.
std::string DiagnosticsPath(const TreeMap& options, const char* option);

// The file at a path DiagnosticsPath gave, created or truncated for
// writing; null, logged by the file resource, when it cannot be.
std::unique_ptr<FileResource> OpenDiagnosticsFile(const std::string& path);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_DIAGNOSTICS_FILES_H_
