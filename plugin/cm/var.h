// A value exchanged with the page: undefined, an integer or a string.

#ifndef PLUGIN_CM_VAR_H_
#define PLUGIN_CM_VAR_H_

#include <cstdint>
#include <string>
#include <utility>

namespace cm {

class Var {
 public:
  Var() = default;
  explicit Var(int32_t value) : type_(kInt), int_(value) {}
  explicit Var(std::string value) : type_(kString), string_(std::move(value)) {}
  explicit Var(const char* value) : Var(std::string(value)) {}

  bool is_undefined() const { return type_ == kUndefined; }
  bool is_int() const { return type_ == kInt; }
  bool is_string() const { return type_ == kString; }

  // The text of a string value; empty for other values.
  const std::string& AsString() const { return string_; }
  // The number of an integer value; 0 for other values.
  int32_t AsInt() const { return int_; }

 private:
  enum Type { kUndefined, kInt, kString };
  Type type_ = kUndefined;
  int32_t int_ = 0;
  std::string string_;
};

}  // namespace cm

#endif  // PLUGIN_CM_VAR_H_
