/*
 * Holds the process-wide host configuration and parses and matches fault switches.
 */
#include "plugin/cm/host_config.h"

namespace cm {

namespace {

// The only names ParseFaults accepts; a new switch must be listed here before it can be turned on.
const char* const kFaultNames[] = {
    "fs_open",  "url_open",      "http_500",    "short_read", "read_error",
    "truncated", "overlong",     "corrupt_cache", "write_error", "odd_buffer",
};

}  // namespace

bool HostConfig::HasFault(const std::string& name,
                          const std::string& subject) const {
  for (const Fault& fault : faults) {
    if (fault.name == name &&
        (fault.pattern.empty() ||
         subject.find(fault.pattern) != std::string::npos)) {
      return true;
    }
  }
  return false;
}

HostConfig& GetHostConfig() {
  // Allocated once and never freed, so it stays valid even during static destruction.
  static HostConfig* config = new HostConfig;
  return *config;
}

bool ParseFaults(const std::string& text, std::vector<Fault>* faults,
                 std::string* error) {
  size_t start = 0;
  // Empty text adds nothing and succeeds. Empty items from ",," or a trailing comma are skipped.
  while (start <= text.size() && !text.empty()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    if (!item.empty()) {
      Fault fault;
      const size_t colon = item.find(':');
      fault.name = item.substr(0, colon);
      // Splits at the first colon only: "corrupt_cache:/c" gives name corrupt_cache and pattern
      // "/c".
      if (colon != std::string::npos) fault.pattern = item.substr(colon + 1);
      bool known = false;
      for (const char* name : kFaultNames) known |= fault.name == name;
      if (!known) {
        *error = "unknown fault: " + fault.name;
        // Faults parsed before the unknown one stay appended.
        return false;
      }
      faults->push_back(fault);
    }
    start = end + 1;
  }
  return true;
}

}  // namespace cm
