/*
 * Helpers for command-line tools: path string edits, line-based reading and writing through
 * FileResource, and expansion of input lists into input and output paths. The three readers share
 * one loop that reads to end of file and hands each non-empty line to a callback, after clearing
 * the destination.
 */
#include "libs/io/io_utils.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {
namespace {

void AppendSlash(std::string* dir) {
  if (!dir->empty() && dir->back() != '/') dir->push_back('/');
}

template <typename Keep>
bool ReadNonEmptyLines(FileResource* file, Keep keep) {
  // Runs until Eof with no error path, so it always returns true; empty lines are dropped before
  // `keep` sees them.
  while (!file->Eof()) {
    const std::string line = ReadLine(file);
    if (!line.empty()) keep(line);
  }
  return true;
}

}  // namespace

bool FileExists(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

std::string GetExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return "";
  const size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a directory, so "a.b/c" has no extension.
  if (slash != std::string::npos && slash > dot) return "";
  return path.substr(dot + 1);
}

void InsertSuffix(const std::string& suffix, std::string* path) {
  if (suffix.empty()) return;
  const size_t dot = path->rfind('.');
  if (dot == std::string::npos) {
    *path += "." + suffix;
  } else {
    // The suffix goes before the last dot: "x.wav" with "16k" becomes "x.16k.wav"; without a dot
    // it is appended.
    path->insert(dot, "." + suffix);
  }
}

void AppendSeparatorIfMissing(char separator, std::string* path) {
  if (path->empty() || (path->back() != '/' && path->back() != '\\')) {
    path->push_back(separator);
  }
}

std::string NumberedName(const std::string& name, int index, int total) {
  if (total <= 1) return name;
  // The digits of total set the zero padding: total 12 gives 2 digits, so index 3 becomes name_03;
  // a total of 1 or less returns the name unchanged.
  const int digits = static_cast<int>(std::log10(total)) + 1;
  char buffer[1000];
  std::snprintf(buffer, sizeof(buffer), "%s_%.*d", name.c_str(), digits,
                index);
  return buffer;
}

void GetDateAndTime(std::string* date, std::string* time) {
  const std::time_t now = std::time(nullptr);
  std::tm local;
  // Both formats below read this one `local`, so date and time come from the same instant.
  localtime_r(&now, &local);
  char buffer[80];
  std::strftime(buffer, sizeof(buffer), "%d/%b/%y", &local);
  *date = buffer;
  std::strftime(buffer, sizeof(buffer), "%H:%M:%S", &local);
  *time = buffer;
}

bool ReadLines(FileResource* file, std::vector<std::string>* lines) {
  lines->clear();
  return ReadNonEmptyLines(
      file, [&](const std::string& line) { lines->push_back(line); });
}

bool ReadLinesSkippingComments(FileResource* file,
                               std::vector<std::string>* lines) {
  lines->clear();
  return ReadNonEmptyLines(file, [&](const std::string& line) {
    if (line[0] != '#') lines->push_back(line);
  });
}

bool ReadStringSet(FileResource* file, std::set<std::string>* items,
                   bool stems) {
  items->clear();
  return ReadNonEmptyLines(file, [&](const std::string& line) {
    items->insert(stems ? StripPathAndSuffix(line, "*") : line);
  });
}

bool WriteLines(FileResource* file, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // A Printf result of 0 stops at that line with false; earlier lines stay written.
    if (file->Printf("%s\n", line.c_str()) == 0) return false;
  }
  return true;
}

bool WriteStringSet(FileResource* file, const std::set<std::string>& items) {
  for (const std::string& item : items) {
    if (file->Printf("%s\n", item.c_str()) == 0) return false;
  }
  return true;
}

std::string EmptyString() { return std::string(); }

bool ExpandInputFiles(char** argv, int argc, const std::string& list_name,
                      const std::string& input_dir,
                      const std::string& input_ext,
                      const std::string& output_dir,
                      const std::string& output_ext,
                      std::vector<std::string>* inputs,
                      std::vector<std::string>* outputs, bool make_outputs) {
  std::string in_dir = input_dir;
  std::string out_dir = output_dir;
  AppendSlash(&in_dir);
  AppendSlash(&out_dir);
  if (!list_name.empty()) {
    // With a list name the caller must already have filled `inputs`; each entry gets the input
    // directory in front and the extension after, e.g. "in" and "a" with ".wav" give "in/a.wav".
    if (inputs->empty()) return false;
    for (std::string& input : *inputs) input = in_dir + input + input_ext;
  } else {
    if (argc <= 1) {
      LYRRA_LOG_ERROR("No input files specified\n");
      return false;
    }
    // Command-line names are taken as given, with no directory or extension added, and appended
    // after any existing entries.
    for (int i = 1; i < argc; ++i) inputs->push_back(argv[i]);
  }
  // outputs always matches inputs in size; without make_outputs, new entries stay empty strings.
  outputs->resize(inputs->size());
  if (make_outputs) {
    for (size_t i = 0; i < inputs->size(); ++i) {
      (*outputs)[i] =
          out_dir + StripPathAndSuffix((*inputs)[i], "*") + output_ext;
    }
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
