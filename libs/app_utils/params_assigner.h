// ParamsAssigner: binds application variables to named features of a params
// file's TreeMap.
//
//   ParamsAssigner assigner;
//   assigner.Add(&rate, "sample_rate", 16000);
//   assigner.Add(&name, "voice", "a description", std::string("default"));
//   if (!assigner.SetParams(root, "analysis")) return false;
//   assigner.Assign();  // the defaults, then what the params hold
//
// Types are not checked against the registration: integer and float
// features convert into each other's variables, and a string variable keeps
// its value when the feature is no string.

#ifndef LIBS_APP_UTILS_PARAMS_ASSIGNER_H_
#define LIBS_APP_UTILS_PARAMS_ASSIGNER_H_

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {

struct ParamEntry {
  bool* bool_target = nullptr;
  std::string* string_target = nullptr;
  float* float_target = nullptr;
  int* int_target = nullptr;
  std::string type;  // "bool", "string", "float" or "int"
  std::string key;
  std::string description;  // the key when none was given
  bool bool_default = false;
  float float_default = 0.0f;
  std::string string_default;
  int int_default = 0;
};

class ParamsAssigner {
 public:
  ParamsAssigner() = default;
  ParamsAssigner(const ParamsAssigner&) = delete;
  ParamsAssigner& operator=(const ParamsAssigner&) = delete;

  // Registers a variable; nothing is assigned yet.
  void Add(bool* target, const std::string& key, bool default_value);
  void Add(bool* target, const std::string& key, const std::string& description,
           bool default_value);
  void Add(float* target, const std::string& key, float default_value);
  void Add(float* target, const std::string& key,
           const std::string& description, float default_value);
  void Add(std::string* target, const std::string& key,
           const std::string& default_value);
  void Add(std::string* target, const std::string& key,
           const std::string& description, const std::string& default_value);
  void Add(int* target, const std::string& key, int default_value);
  void Add(int* target, const std::string& key, const std::string& description,
           int default_value);

  // Reads from `root` itself when `name` is empty or `root` holds no
  // features, else from the feature structure `name` of `root`. False, with
  // an error, when `root` has no such feature. `root` must outlive the
  // assigner's use of it.
  bool SetParams(const TreeMap& root, const std::string& name);

  // Every default, in registration order.
  void AssignDefaults();
  // The value of every registered key the params hold; nothing without
  // params.
  void AssignFromParams();
  // AssignDefaults, then AssignFromParams.
  void Assign();

  const std::vector<ParamEntry>& entries() const { return entries_; }

 private:
  ParamEntry& NewEntry(const char* type, const std::string& key,
                       const std::string& description);

  std::vector<ParamEntry> entries_;
  const TreeMap* params_ = nullptr;
};

}  // namespace lyrra
}  // namespace speech

#endif  // LIBS_APP_UTILS_PARAMS_ASSIGNER_H_
