/*
 * Parses leading command-line flags by offering each name and value to the typed flag registries
 * in a fixed order, and prints usage gathered from those registries. SetFlags walks argv up to the
 * first non-flag, optionally compacts argv, then honours --help and --helpshort. ShowFlagUsage
 * prints the text set by SetFlagUsage before the registered flags.
 */
#include "base/flags.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <utility>

#include "base/logging.h"

namespace {

std::string& UsageText() {
  // Heap-allocated and never freed, so the text outlives static destruction and is built on first
  // use.
  static std::string* usage = new std::string;
  return *usage;
}

// The registry's own int32 conversion narrows a 64-bit long; a value out of
// the 32-bit range saturates instead. The flag is set once, to the
// saturated value; the value is taken only when all of it converts.
bool SetInt32Flag(const std::string& name, const std::string& value) {
  char* end = nullptr;
  long long converted = strtoll(value.c_str(), &end, 0);
  // For example, "99999999999" converts whole and is stored as 2147483647, while "12a" stores 12
  // but returns false.
  const bool whole = !value.empty() && *end == '\0';
  if (converted > INT32_MAX) converted = INT32_MAX;
  if (converted < INT32_MIN) converted = INT32_MIN;
  return FlagRegister<int32>::GetRegister()->SetFlag(
             name, std::to_string(converted)) &&
         whole;
}

bool SetFlag(const std::string& name, const std::string& value) {
  // The first registry that accepts the name and value wins, and the later ones are not tried.
  return FlagRegister<bool>::GetRegister()->SetFlag(name, value) ||
         FlagRegister<std::string>::GetRegister()->SetFlag(name, value) ||
         SetInt32Flag(name, value) ||
         FlagRegister<int64>::GetRegister()->SetFlag(name, value) ||
         FlagRegister<double>::GetRegister()->SetFlag(name, value);
}

}  // namespace

void SetFlags(int* argc, char*** argv, bool remove_flags) {
  int index = 1;
  for (; index < *argc; ++index) {
    const std::string arg = (*argv)[index];
    // A lone "-" and any argument without a leading dash end the flags; "--" does not end them,
    // and its empty name is rejected as a bad option.
    if (arg.empty() || arg[0] != '-' || arg == "-") break;
    const size_t start = arg.find_first_not_of('-');
    const std::string rest = start == std::string::npos ? "" : arg.substr(start);
    const size_t equals = rest.find('=');
    const std::string name = rest.substr(0, equals);
    const std::string value =
        equals == std::string::npos ? "" : rest.substr(equals + 1);
    if (!SetFlag(name, value)) LOG(FATAL) << "SetFlags: Bad option: " << arg;
  }
  if (remove_flags) {
    // Shifts the unparsed tail down to start at argv[1]. For example, argc 4 with two flags (index
    // 3) leaves argc 2: the program name and one argument.
    for (int i = index; i < *argc; ++i) (*argv)[i - index + 1] = (*argv)[i];
    *argc -= index - 1;
  }
  if (FLAGS_help) {
    ShowFlagUsage(true);
    exit(1);
  }
  if (FLAGS_helpshort) {
    ShowFlagUsage(false);
    exit(1);
  }
}

void ShowFlagUsage(bool long_usage) {
  std::cout << UsageText() << "\n";
  // (defining file, usage line), ordered by file then line.
  std::set<std::pair<std::string, std::string>> usage;
  FlagRegister<bool>::GetRegister()->GetUsage(&usage);
  FlagRegister<std::string>::GetRegister()->GetUsage(&usage);
  FlagRegister<int32>::GetRegister()->GetUsage(&usage);
  FlagRegister<int64>::GetRegister()->GetUsage(&usage);
  FlagRegister<double>::GetRegister()->GetUsage(&usage);
  if (!long_usage) return;
  const std::string* group = nullptr;
  for (const auto& entry : usage) {
    if (group == nullptr || entry.first != *group) {
      if (group != nullptr) std::cout << "\n";
      std::cout << "Flags from: " << entry.first << "\n";
      group = &entry.first;
    }
    std::cout << entry.second << "\n";
  }
  if (group != nullptr) std::cout << "\n";
}

void SetFlagUsage(const std::string& usage) { UsageText() = usage; }
