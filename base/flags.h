// Command-line flags.
//
//   DEFINE_int32(length, 0, "length of the thing");   // in one .cc file
//   DECLARE_int32(length);                             // where it is read
//   ... FLAGS_length ...
//
// Each flag is a process-wide variable FLAGS_<name> holding its default from
// before static initialisation; its definition registers it, by name, in the
// registry of its type (bool, string, int32, int64, double). A name already
// registered keeps its first description.
//
// The registries, the DEFINE_/DECLARE_ macros and the flags v, help,
// helpshort and tmpdir belong to the transducer library we link, so that
// its own options and ours share one registry; this header adds the parser
// and the usage printer.

#ifndef BASE_FLAGS_H_
#define BASE_FLAGS_H_

#include <fst/flags.h>

#include <string>

// A string flag's type name reads "string" in the usage text.
#undef DEFINE_string
#define DEFINE_string(name, value, doc)                               \
  std::string FLAGS_##name = value;                                   \
  static FlagRegisterer<std::string> name##_flags_registerer(         \
      #name, FlagDescription<std::string>(&FLAGS_##name, doc, "string", \
                                          __FILE__, value))

DECLARE_int32(v);
DECLARE_bool(help);
DECLARE_bool(helpshort);
DECLARE_string(tmpdir);

// Parses the leading arguments of the form --name=value (any number of
// leading dashes; "--name" alone gives the empty value) from (*argv)[1]
// onward, stopping at the first argument that does not start with '-' or
// is exactly "-". Each is offered to the bool, string, int32, int64 and
// double registries in turn: bool takes "true", "1", "" and "false", "0";
// string takes any value; the numbers take a whole C-library conversion in
// base 0 (int32 saturating to its range). An argument that no registry
// takes ends the process: "SetFlags: Bad option: <argument>".
// With remove_flags the parsed arguments are removed from argv and argc,
// keeping the program name. Then --help prints the long usage and
// --helpshort the short usage, each ending the process with status 1.
void SetFlags(int* argc, char*** argv, bool remove_flags);

// Prints the usage text to standard output and, for long usage, every
// registered flag grouped under "Flags from: <defining file>".
void ShowFlagUsage(bool long_usage);

// Replaces the usage text printed first by ShowFlagUsage (empty at start).
void SetFlagUsage(const std::string& usage);

#endif  // BASE_FLAGS_H_
