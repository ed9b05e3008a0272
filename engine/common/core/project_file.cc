/*
 * Implements ProjectFile on a TreeMap of definitions. Load fills the map, and lookups check the
 * key, require a string value and resolve it against the prefix. HasKey is silent; Contains and
 * GetText log missing or non-text keys as errors, while GetResource logs a missing key only as a
 * warning. Delete frees the stored Val itself before erasing its entry.
 */
#include "engine/common/core/project_file.h"

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

bool ProjectFile::Load(FileResource* file) {
  // Clearing comes before the null check, so a null file also empties the project.
  definitions_.Clear();
  if (file == nullptr) return true;
  // Rewinding lets a file that was already read from, or seeked into, be parsed from its start.
  file->Rewind();
  return definitions_.Load(file);
}

void ProjectFile::SetPrefix(const std::string& directory) {
  prefix_ = directory.empty() ? "" : directory + "/";
}

std::string ProjectFile::ResolvePath(const std::string& value) const {
  // "@" alone gives "", "@/abs/x" gives "/abs/x", and an empty value gives the prefix itself.
  if (!value.empty() && value[0] == '@') return value.substr(1);
  return prefix_ + value;
}

bool ProjectFile::HasKey(const std::string& key) const {
  return definitions_.Contains(key);
}

bool ProjectFile::Contains(const std::string& key) const {
  if (HasKey(key)) return true;
  LYRRA_LOG_ERROR("Project file does not contain a definition for \"%s\"",
                  key.c_str());
  return false;
}

const std::string* ProjectFile::GetText(const std::string& key) const {
  if (!Contains(key)) return nullptr;
  // Contains has just confirmed the key, so at() finds it.
  const Val* val = definitions_.features().at(key);
  if (val->type() != Val::STRING) {
    LYRRA_LOG_ERROR("Project file definition for \"%s\" is not a text",
                    key.c_str());
    return nullptr;
  }
  // The pointer refers into the stored Val. It stays valid until the key is replaced, deleted or
  // reloaded.
  return &val->GetString();
}

const char* ProjectFile::GetCString(const std::string& key) const {
  const std::string* text = GetText(key);
  return text == nullptr ? nullptr : text->c_str();
}

std::string ProjectFile::GetPath(const std::string& key) const {
  const std::string* text = GetText(key);
  return text == nullptr ? "" : ResolvePath(*text);
}

bool ProjectFile::GetResource(FileResource* resource, const std::string& key,
                              void* extra) {
  // HasKey is used instead of Contains, so a missing key is only a warning, and the resource's
  // Open is never called.
  if (!HasKey(key)) {
    LYRRA_LOG_WARNING("Project file could not find the resource named \"%s\"",
                      key.c_str());
    return false;
  }
  const Val* val = definitions_.features().at(key);
  if (val->type() != Val::STRING) {
    LYRRA_LOG_ERROR("Project file definition for \"%s\" is not a text",
                    key.c_str());
    return false;
  }
  return resource->Open(ResolvePath(val->GetString()), false, extra);
}

void ProjectFile::SetString(const std::string& key, const std::string& value) {
  definitions_.SetString(key, value);
}

void ProjectFile::Delete(const std::string& key) {
  if (!HasKey(key)) {
    LYRRA_LOG_ERROR("Can't delete nonexistent key %s from ProjectFile.",
                    key.c_str());
    return;
  }
  TreeMap::FeatureMap& table = definitions_.features();
  const auto it = table.find(key);
  // The map owns its Val pointers. The Val is deleted through the iterator before erase
  // invalidates it.
  delete it->second;
  table.erase(it);
}

}  // namespace lyrra
}  // namespace speech
