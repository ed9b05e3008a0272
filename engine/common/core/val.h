// Val: one value of a configuration tree (TreeMap).
//
// A Val holds an integer, a float, a boolean, or a pointer to a text, a
// list, a nested TreeMap or an object of the caller's. Which payload is
// meaningful is given by type(); the accessors do not check it, so callers
// test the type first where it matters.
//
// A Val that owns its object frees it when cleared or destroyed. Values made
// by the parser, by copying or from texts own their texts and lists; a copy
// of a VOID or FEATS value refers to the same object without owning it, and
// must not outlive it. A text the value makes itself (NewString, parsing,
// copying) is kept inside the value, so a short one costs no allocation.
//
// Text form of one value (Parse, ToString):
//   7  -7                  INT (32-bit range)
//   7.0  1e3  .5           FLOAT
//   "text"                 STRING (nothing inside is unescaped)
//   true  False  TRUE      BOOL
//   { 1 2 }  { 1.5 "a" }   lists; every token must be followed by a blank

#ifndef ENGINE_COMMON_CORE_VAL_H_
#define ENGINE_COMMON_CORE_VAL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace speech {
namespace lyrra {

class TreeMap;

class Val {
 public:
  // Kind codes; the numbers are part of the engine's interface.
  enum Type {
    UNSET = 0,
    INT = 1,
    FLOAT = 2,
    STRING = 3,       // std::string
    VAL_LIST = 4,     // std::vector<Val>
    STRING_LIST = 5,  // std::vector<std::string>
    FLOAT_LIST = 6,   // std::vector<float>
    INT_LIST = 7,     // std::vector<int32_t>
    VOID = 8,         // the caller's object, never freed
    FEATS = 9,        // TreeMap
    BOOL = 10,
    PARSE_ERROR = 12,
  };

  Val() = default;
  // Holds `pointer` as the payload of `type` and owns what it points to
  // (except for VOID, which is never freed). `pointer` must have been made
  // with new as the type's object listed above.
  Val(int type, void* pointer);
  // A STRING_LIST owning a copy of `texts`.
  explicit Val(const std::vector<std::string>& texts);
  // Deep for texts and lists; VOID and FEATS copies share the object and do
  // not own it.
  Val(const Val& other);
  Val(Val&& other) noexcept;
  Val& operator=(const Val& other);
  // Only an owned payload needs freeing.
  ~Val() {
    if (owns_) Clear();
  }

  // Trees make and free values by the thousand: single values are
  // allocated through the thread's cache of freed ones.
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);

  // New values; the caller owns them.
  static Val* NewInt(int64_t value);
  static Val* NewFloat(float value);
  static Val* NewBool(bool value);
  static Val* NewString(std::string_view text);

  // Parses the text of one value. Never null; the caller owns the result,
  // which has type PARSE_ERROR when the text is no value. Only malformed
  // lists log a message; other failures are left to the caller to report.
  static Val* Parse(const std::string& text);
  // The list part of Parse, for a text that begins with '{' and ends with
  // '}'. Whatever follows the first closing brace is ignored.
  static Val* ParseList(const std::string& text);

  // Frees the owned object; the value becomes UNSET.
  void Clear();

  // The text form. UNSET, VOID and FEATS give a marker (with a warning)
  // that does not parse back.
  std::string ToString() const;

  int type() const { return type_; }
  bool owns() const { return owns_; }
  int64_t GetInt() const { return payload_.integer; }
  // The float, or an INT converted to float.
  float GetFloat() const;
  bool GetBool() const { return payload_.boolean; }
  const std::string& GetString() const {
    return *static_cast<const std::string*>(payload_.pointer);
  }
  std::vector<Val>* GetValList() const {
    return static_cast<std::vector<Val>*>(payload_.pointer);
  }
  std::vector<std::string>* GetStringList() const {
    return static_cast<std::vector<std::string>*>(payload_.pointer);
  }
  std::vector<float>* GetFloatList() const {
    return static_cast<std::vector<float>*>(payload_.pointer);
  }
  std::vector<int32_t>* GetIntList() const {
    return static_cast<std::vector<int32_t>*>(payload_.pointer);
  }
  TreeMap* GetFeats() const { return static_cast<TreeMap*>(payload_.pointer); }
  void* GetVoid() const { return payload_.pointer; }

  // On a FEATS value: TreeMap::Get of the nested map, so a missing name
  // ends the process.
  Val* GetFeature(const std::string& name) const;

 private:
  void CopyFrom(const Val& other);
  // Makes this UNSET value a STRING holding `text` in place.
  void SetInlineString(std::string_view text);
  bool HoldsInlineString() const { return payload_.pointer == &inline_.text; }

  union Payload {
    int64_t integer;
    float number;
    bool boolean;
    void* pointer;
  };
  // Storage for a text of the value's own; payload_.pointer points at it
  // while it is in use.
  union InlineString {
    InlineString() {}
    ~InlineString() {}
    std::string text;
  };

  Payload payload_ = {0};
  int type_ = UNSET;
  bool owns_ = false;
  InlineString inline_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_VAL_H_
