// ProjectFile: the definitions of a voice's project file.
//
// A project file is configuration text (see tree_map.h) whose top-level
// definitions name the voice's data files and a few plain settings. Paths
// are resolved at lookup time: a relative value is put after the prefix
// (the voice's data directory), a value that starts with '@' is used as
// written without the '@'.
//
//   ProjectFile project;
//   if (!project.Load(file)) return false;
//   project.SetPrefix("voices/anna");
//   std::string lexicon = project.GetPath("LexiconFile");
//     // "lex.bin" gives "voices/anna/lex.bin", "@/abs/lex.bin" "/abs/lex.bin"

#ifndef ENGINE_COMMON_CORE_PROJECT_FILE_H_
#define ENGINE_COMMON_CORE_PROJECT_FILE_H_

#include <string>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {

class ProjectFile {
 public:
  ProjectFile() = default;
  ProjectFile(const ProjectFile&) = delete;
  ProjectFile& operator=(const ProjectFile&) = delete;
  virtual ~ProjectFile() = default;

  // Replaces every definition with those of `file`, read from its start. A
  // null file leaves the project empty and succeeds.
  bool Load(FileResource* file);

  // The prefix becomes `directory` + "/" (even when it already ends in
  // '/'), or empty for an empty directory.
  void SetPrefix(const std::string& directory);
  const std::string& prefix() const { return prefix_; }

  // `value` without its leading '@', or else the prefix followed by it.
  std::string ResolvePath(const std::string& value) const;

  // Whether the project defines `key`. A key with a '.' is never defined.
  bool HasKey(const std::string& key) const;
  // As HasKey, logging an error when the key is missing.
  bool Contains(const std::string& key) const;

  // The lookups below want a text definition: a missing key is logged, and
  // so is a definition of another kind, which counts as missing.
  //
  // The key's text, valid while the definition exists; null when missing.
  const char* GetCString(const std::string& key) const;
  // ResolvePath of the key's text; empty when missing.
  std::string GetPath(const std::string& key) const;
  // Opens `resource` for reading on the key's resolved path, passing
  // `extra` to its Open. A missing key is a warning and leaves the resource
  // untouched. The caller owns the resource throughout.
  virtual bool GetResource(FileResource* resource, const std::string& key,
                           void* extra);

  // Stores `value` as the key's text, replacing any definition.
  void SetString(const std::string& key, const std::string& value);
  // Removes the key's definition; logs an error when there is none.
  void Delete(const std::string& key);

  const TreeMap& definitions() const { return definitions_; }

 private:
  // The key's text definition, or null (logged) when there is none.
  const std::string* GetText(const std::string& key) const;

  TreeMap definitions_;
  std::string prefix_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_PROJECT_FILE_H_
