/*
 * Maps coding types to and from their names through one table indexed by type value.
 */
#include "libs/io/coding_type.h"

namespace speech {
namespace lyrra {
namespace {

const char* const kNames[] = {
    "PCM16",       "PCM8",        "ULAW8",       "ISAC_18kbps", "ISAC_20kbps",
    "ISAC_22kbps", "ISAC_24kbps", "ISAC_26kbps", "ISAC_30kbps",
};
constexpr int kNumTypes = sizeof(kNames) / sizeof(kNames[0]);

}  // namespace

std::string CodingTypeToString(int type) {
  if (type < 0 || type >= kNumTypes) return "UNKNOWN";
  return kNames[type];
}

int CodingTypeFromString(const std::string& name) {
  // Starting at 1 is enough: "PCM16" and every unknown name both end in the PCM16 return.
  for (int type = 1; type < kNumTypes; ++type) {
    if (name == kNames[type]) return type;
  }
  return PCM16;
}

}  // namespace lyrra
}  // namespace speech
