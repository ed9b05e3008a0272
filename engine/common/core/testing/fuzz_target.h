// Support for the libFuzzer targets (*_fuzz.cc) of the engine's readers.
//
// Every target starts from seeds: valid inputs made by the real savers, so
// that the fuzzer begins inside the format instead of guessing its headers.
// A target hands a function that makes them to InitializeFuzzTarget from
// libFuzzer's initialisation hook:
//
//   std::vector<std::string> MakeSeeds() { ... Save() records ... }
//
//   extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
//     return speech::lyrra::InitializeFuzzTarget(*argc, *argv, MakeSeeds);
//   }
//
// Run as "target -write_seeds=DIR", the target writes each seed to
// DIR/seed_N and exits; scripts/fuzz.sh makes its seed corpus so.
//
// Readers that work on both kinds of FileResource are fuzzed through both:
// the input's first byte picks the kind (even: memory, odd: stdio) and the
// rest is the file.

#ifndef ENGINE_COMMON_CORE_TESTING_FUZZ_TARGET_H_
#define ENGINE_COMMON_CORE_TESTING_FUZZ_TARGET_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

// With "-write_seeds=DIR" as the first argument, writes the seeds and ends
// the process (status 1 when a seed could not be written). Otherwise raises
// the engine logger's threshold to fatal, so that the loaders' error lines
// cost nothing, makes transducer errors non-fatal as the engine does, and
// returns 0.
int InitializeFuzzTarget(int argc, char** argv,
                         const std::function<std::vector<std::string>()>&
                             make_seeds);

// The file of an input read through either kind: a memory resource or a
// stdio resource over a temporary file, by the first byte; null for an
// empty input.
std::unique_ptr<FileResource> ResourceForFuzzInput(const uint8_t* data,
                                                   size_t size);

// The bytes `save` writes through a stdio resource; ends the process when
// it returns false, so that no broken seed goes unnoticed.
std::string SavedSeed(const std::function<bool(FileResource*)>& save);

// Each file twice, as the inputs ResourceForFuzzInput reads through a memory
// and through a stdio resource.
std::vector<std::string> ForBothResourceKinds(
    const std::vector<std::string>& files);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_TESTING_FUZZ_TARGET_H_
