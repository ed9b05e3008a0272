/*
 * Implements ParamsAssigner. Each Add records an entry with a type word, the caller's variable and
 * a default, and SetParams picks which TreeMap is read. Assign writes every default and then
 * overwrites the variables whose keys that TreeMap holds. A value is converted according to the
 * entry's type and the value's type, never rejected for a mismatch.
 */
#include "libs/app_utils/params_assigner.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/val.h"

namespace speech {
namespace lyrra {

ParamEntry& ParamsAssigner::NewEntry(const char* type, const std::string& key,
                                     const std::string& description) {
  // The returned reference points into a vector, so it stays valid only until the next Add.
  entries_.emplace_back();
  ParamEntry& entry = entries_.back();
  entry.type = type;
  entry.key = key;
  entry.description = description;
  return entry;
}

void ParamsAssigner::Add(bool* target, const std::string& key,
                         bool default_value) {
  // Overloads without a description use the key as one.
  Add(target, key, key, default_value);
}

void ParamsAssigner::Add(bool* target, const std::string& key,
                         const std::string& description, bool default_value) {
  ParamEntry& entry = NewEntry("bool", key, description);
  entry.bool_target = target;
  entry.bool_default = default_value;
}

void ParamsAssigner::Add(float* target, const std::string& key,
                         float default_value) {
  Add(target, key, key, default_value);
}

void ParamsAssigner::Add(float* target, const std::string& key,
                         const std::string& description, float default_value) {
  ParamEntry& entry = NewEntry("float", key, description);
  entry.float_target = target;
  entry.float_default = default_value;
}

void ParamsAssigner::Add(std::string* target, const std::string& key,
                         const std::string& default_value) {
  Add(target, key, key, default_value);
}

void ParamsAssigner::Add(std::string* target, const std::string& key,
                         const std::string& description,
                         const std::string& default_value) {
  ParamEntry& entry = NewEntry("string", key, description);
  entry.string_target = target;
  entry.string_default = default_value;
}

void ParamsAssigner::Add(int* target, const std::string& key,
                         int default_value) {
  Add(target, key, key, default_value);
}

void ParamsAssigner::Add(int* target, const std::string& key,
                         const std::string& description, int default_value) {
  ParamEntry& entry = NewEntry("int", key, description);
  entry.int_target = target;
  entry.int_default = default_value;
}

bool ParamsAssigner::SetParams(const TreeMap& root, const std::string& name) {
  // An empty name and a root with no features both select the root itself, so an empty root
  // succeeds for any name.
  if (name.empty() || root.features().empty()) {
    params_ = &root;
    return true;
  }
  if (root.Contains(name)) {
    const Val* value = root.Get(name);
    // A feature that exists but is not a structure fails like an absent one, with the same error.
    if (value->type() == Val::FEATS) {
      params_ = value->GetFeats();
      return true;
    }
  }
  // On failure, params_ keeps whatever an earlier call selected.
  LYRRA_LOG_ERROR("Params file does not contain feature structure '%s'\n",
                  name.c_str());
  return false;
}

void ParamsAssigner::AssignDefaults() {
  for (const ParamEntry& entry : entries_) {
    // Any type word other than bool, string or float is treated as int.
    if (entry.type == "bool") {
      *entry.bool_target = entry.bool_default;
    } else if (entry.type == "string") {
      *entry.string_target = entry.string_default;
    } else if (entry.type == "float") {
      *entry.float_target = entry.float_default;
    } else {
      *entry.int_target = entry.int_default;
    }
  }
}

void ParamsAssigner::AssignFromParams() {
  // Without SetParams nothing is read and no variable changes.
  if (params_ == nullptr) return;
  for (const ParamEntry& entry : entries_) {
    // A key the params lack leaves its variable as it was, normally at its default.
    if (!params_->Contains(entry.key)) continue;
    const Val* value = params_->Get(entry.key);
    // Conversion depends on the value's type. A bool entry reads any other value as an integer,
    // true when nonzero. A float entry always calls GetFloat, so an integer 3 gives 3.0. An int
    // entry truncates a float toward zero, so 2.5 gives 2.
    if (entry.type == "bool") {
      *entry.bool_target = value->type() == Val::BOOL
                               ? value->GetBool()
                               : value->GetInt() != 0;
    } else if (entry.type == "string") {
      // Only a string value is copied; another type leaves the variable.
      if (value->type() == Val::STRING) *entry.string_target = value->GetString();
    } else if (entry.type == "float") {
      *entry.float_target = value->GetFloat();
    } else {
      *entry.int_target = value->type() == Val::FLOAT
                              ? static_cast<int>(value->GetFloat())
                              : static_cast<int>(value->GetInt());
    }
  }
}

void ParamsAssigner::Assign() {
  // Defaults go first, so keys the params lack still end at their defaults, and calling
  // AssignDefaults later undoes the params.
  AssignDefaults();
  AssignFromParams();
}

}  // namespace lyrra
}  // namespace speech
