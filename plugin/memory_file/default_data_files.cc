/*
 * Holds a fixed table of ten data file records, each made from one file name under a shared path
 * prefix, and answers lookups into it only when the caller's flag is set. The count, the indexed
 * lookup, the project file path and the prefix all take the same flag. With the flag false, the
 * table acts as empty and both strings are empty. The record order matters, because the first
 * record doubles as the project file path.
 */
#include "plugin/memory_file/default_data_files.h"

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

// A macro rather than a constant, so the prefix can be pasted beside other string literals at
// compile time: in each name, in each address and in DefaultPathPrefix.
#define LYRRA_DEFAULT_PREFIX "/lyrra-kqd-unit-03"
// Each name is the prefix, "/" and the file name, so "en.blex" becomes
// "/lyrra-kqd-unit-03/en.blex". The address ends in that same path, the digest is left empty and
// the last field is 0.
#define LYRRA_DEFAULT_FILE(file, size) \
  {LYRRA_DEFAULT_PREFIX "/" file,      \
   "https://voices.example" LYRRA_DEFAULT_PREFIX "/" file, "", size, 0}

// Index 0 must stay first, because DefaultProjectFilePath reads it directly.
constexpr DefaultDataFile kDefaultDataFiles[] = {
    LYRRA_DEFAULT_FILE("kqd_100512_vobrany_3.4.gwp", 568),
    LYRRA_DEFAULT_FILE("engine_usel_16000_diph_mhd.cfg", 30712),
    LYRRA_DEFAULT_FILE("en_number_names.far", 607284),
    LYRRA_DEFAULT_FILE("g2p_m5_syls0_stress0_en-US.fst", 9852445),
    LYRRA_DEFAULT_FILE("compile_usel_0_diph_mhd.cfg", 3335),
    LYRRA_DEFAULT_FILE("phonology_en-US.cfg", 15299),
    LYRRA_DEFAULT_FILE("kqd_100512_vobrany_3.4.voice", 191041064),
    LYRRA_DEFAULT_FILE("kqd_100512_vobrany_3.4-iSAC_18kbps.caf", 382778939),
    LYRRA_DEFAULT_FILE("textnorm_brisk_en.cfg", 96036),
    LYRRA_DEFAULT_FILE("en.blex", 5774076),
};

#undef LYRRA_DEFAULT_FILE

// The count is derived from the array, so adding a record raises it (10 now) with no other edit.
constexpr int kDefaultDataFileCount =
    sizeof(kDefaultDataFiles) / sizeof(kDefaultDataFiles[0]);

}  // namespace

int DefaultDataFileCount(bool use_defaults) {
  return use_defaults ? kDefaultDataFileCount : 0;
}

const DefaultDataFile* DefaultDataFileAt(bool use_defaults, int index) {
  // The bound comes from the flag-aware count, so with the flag false even index 0 is refused.
  if (index < 0 || index >= DefaultDataFileCount(use_defaults)) {
    LYRRA_LOG_ERROR("No default data file %d", index);
    return nullptr;
  }
  return &kDefaultDataFiles[index];
}

std::string DefaultProjectFilePath(bool use_defaults) {
  return use_defaults ? kDefaultDataFiles[0].name : "";
}

std::string DefaultPathPrefix(bool use_defaults) {
  return use_defaults ? LYRRA_DEFAULT_PREFIX : "";
}

#undef LYRRA_DEFAULT_PREFIX

}  // namespace lyrra
}  // namespace speech
