/*
 * Implements Val, a tagged value whose type code says which member of the payload union is
 * meaningful and whether the pointer is freed. Parse dispatches on the text's first character to
 * quoted text, ParseList or the scalar tests. ParseList gathers elements in a vector that MakeList
 * turns into one list value, and ToString writes the same forms back. Copying, moving and Clear
 * share one rule: a text the value makes itself lives in inline_ with payload_.pointer aimed at
 * it, so a move must repoint it and Clear must destroy it in place.
 */
#include "engine/common/core/val.h"

#include <cstdio>
#include <memory>
#include <new>
#include <utility>

#include "engine/common/core/block_cache.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {
namespace {

// Backs Val's own operator new and delete, so only single Vals made with new use it; elements
// inside vectors are allocated by the vector.
typedef BlockCache<sizeof(Val), 1 << 15> ValCache;

// "%.*f" with precision 6. The largest float needs 47 characters.
std::string FormatFloat(float value) {
  char buffer[64];
  // Fixed notation with six digits: 0.25 gives "0.250000", which parses back as a FLOAT.
  std::snprintf(buffer, sizeof(buffer), "%.*f", 6, value);
  return buffer;
}

// Builds a list value from the elements of a parsed list: one kind gives
// the matching typed list, mixed kinds a VAL_LIST.
Val* MakeList(std::vector<Val>* elements) {
  // An empty list has no kind to follow, so "{ }" and "{}" both give an empty STRING_LIST.
  if (elements->empty()) {
    return new Val(Val::STRING_LIST, new std::vector<std::string>());
  }
  const int type = elements->front().type();
  for (const Val& element : *elements) {
    // One differing element, like the 2 in { 1.5 2 }, makes the whole list a VAL_LIST, into which
    // the elements are moved rather than copied.
    if (element.type() != type) {
      return new Val(Val::VAL_LIST, new std::vector<Val>(std::move(*elements)));
    }
  }
  switch (type) {
    case Val::INT: {
      auto* list = new std::vector<int32_t>();
      for (const Val& e : *elements)
        list->push_back(static_cast<int32_t>(e.GetInt()));
      return new Val(Val::INT_LIST, list);
    }
    case Val::FLOAT: {
      auto* list = new std::vector<float>();
      for (const Val& e : *elements) list->push_back(e.GetFloat());
      return new Val(Val::FLOAT_LIST, list);
    }
    default: {
      auto* list = new std::vector<std::string>();
      for (const Val& e : *elements) list->push_back(e.GetString());
      return new Val(Val::STRING_LIST, list);
    }
  }
}

}  // namespace

void* Val::operator new(size_t size) { return ValCache::New(size); }

void Val::operator delete(void* block, size_t size) {
  ValCache::Delete(block, size);
}

// Marks every type owned; Clear still frees nothing for VOID, PARSE_ERROR or unknown codes, and it
// deletes a STRING given here because that text is not in inline_.
Val::Val(int type, void* pointer) : type_(type), owns_(true) {
  payload_.pointer = pointer;
}

Val::Val(const std::vector<std::string>& texts)
    : Val(STRING_LIST, new std::vector<std::string>(texts)) {}

Val::Val(const Val& other) { CopyFrom(other); }

Val::Val(Val&& other) noexcept
    : payload_(other.payload_), type_(other.type_), owns_(other.owns_) {
  // An inline text's copied pointer still aims at other's storage, so the string is moved into
  // this value's inline_ and the pointer repointed.
  if (type_ == STRING && other.HoldsInlineString()) {
    new (&inline_.text) std::string(std::move(other.inline_.text));
    payload_.pointer = &inline_.text;
    // The union's destructor does nothing and other stops owning below, so without this the
    // moved-from string would never be destroyed.
    other.inline_.text.~basic_string();
  }
  other.payload_.pointer = nullptr;
  other.type_ = UNSET;
  other.owns_ = false;
}

Val& Val::operator=(const Val& other) {
  if (this != &other) {
    Clear();
    CopyFrom(other);
  }
  return *this;
}

void Val::CopyFrom(const Val& other) {
  type_ = other.type_;
  // Starts unowned so scalars and shared pointers stay unowned; STRING gains ownership in
  // SetInlineString and the lists after the switch.
  owns_ = false;
  switch (type_) {
    case UNSET:
      payload_.pointer = nullptr;
      return;
    case INT:
    case FLOAT:
    case BOOL:
      payload_ = other.payload_;
      return;
    case STRING:
      SetInlineString(other.GetString());
      return;
    case VAL_LIST:
      payload_.pointer = new std::vector<Val>(*other.GetValList());
      break;
    case STRING_LIST:
      payload_.pointer = new std::vector<std::string>(*other.GetStringList());
      break;
    case FLOAT_LIST:
      payload_.pointer = new std::vector<float>(*other.GetFloatList());
      break;
    case INT_LIST:
      payload_.pointer = new std::vector<int32_t>(*other.GetIntList());
      break;
    default:  // VOID, FEATS and unknown codes share the pointer.
      payload_.pointer = other.payload_.pointer;
      return;
  }
  owns_ = true;
}

Val* Val::NewInt(int64_t value) {
  Val* val = new Val();
  val->type_ = INT;
  val->payload_.integer = value;
  return val;
}

Val* Val::NewFloat(float value) {
  Val* val = new Val();
  val->type_ = FLOAT;
  val->payload_.number = value;
  return val;
}

Val* Val::NewBool(bool value) {
  Val* val = new Val();
  val->type_ = BOOL;
  val->payload_.boolean = value;
  return val;
}

Val* Val::NewString(std::string_view text) {
  Val* val = new Val();
  val->SetInlineString(text);
  return val;
}

void Val::SetInlineString(std::string_view text) {
  // Placement new over inline_ without destroying what was there, so the value must not hold a
  // live inline text.
  new (&inline_.text) std::string(text);
  payload_.pointer = &inline_.text;
  type_ = STRING;
  owns_ = true;
}

void Val::Clear() {
  if (owns_) {
    switch (type_) {
      case STRING:
        // A text the value made sits in inline_ and only needs its destructor; one passed by
        // pointer to the constructor was made with new and is deleted.
        if (HoldsInlineString()) {
          inline_.text.~basic_string();
        } else {
          delete static_cast<std::string*>(payload_.pointer);
        }
        break;
      case VAL_LIST:
        delete GetValList();
        break;
      case STRING_LIST:
        delete GetStringList();
        break;
      case FLOAT_LIST:
        delete GetFloatList();
        break;
      case INT_LIST:
        delete GetIntList();
        break;
      case FEATS:
        delete GetFeats();
        break;
      default:  // VOID objects belong to the caller.
        break;
    }
  }
  type_ = UNSET;
  payload_.pointer = nullptr;
  owns_ = false;
}

float Val::GetFloat() const {
  // An INT read as a float converts, so a setting written as 7 reads as 7.0f.
  return type_ == INT ? static_cast<float>(payload_.integer) : payload_.number;
}

Val* Val::GetFeature(const std::string& name) const {
  return GetFeats()->Get(name);
}

std::string Val::ToString() const {
  switch (type_) {
    case UNSET:
      LogWarning("Val wrote an UNSET, this can result in data loss");
      return "[UNSET] ";
    case INT:
      return Int64ToString(payload_.integer);
    case FLOAT:
      return FormatFloat(payload_.number);
    case STRING:
      return QuoteString(GetString());
    case VAL_LIST: {
      std::string text = "{ ";
      for (const Val& element : *GetValList()) text += element.ToString() + " ";
      return text + "}";
    }
    case STRING_LIST: {
      std::string text = "{ ";
      for (const std::string& s : *GetStringList())
        text += QuoteString(s) + " ";
      return text + "}";
    }
    case FLOAT_LIST: {
      std::string text = "{ ";
      for (float f : *GetFloatList()) text += FormatFloat(f) + " ";
      return text + "}";
    }
    case INT_LIST: {
      std::string text = "{ ";
      for (int32_t i : *GetIntList()) text += IntToString(i) + " ";
      return text + "}";
    }
    case VOID:
      LogWarning("Val wrote a VOID, this can result in data loss");
      return "[VOID] ";
    case FEATS:
      LogWarning("Val wrote a FEATS, this can result in data loss");
      return "[FEATS] ";
    case BOOL:
      return payload_.boolean ? "true" : "false";
    default:
      LYRRA_LOG_ERROR("Invalid Val type in ToString");
      return "";
  }
}

Val* Val::Parse(const std::string& text) {
  // An empty text is an UNSET value, not a PARSE_ERROR.
  if (text.empty()) return new Val();
  // Any text starting with a quote is a STRING; escapes inside are kept as written, unlike in
  // lists.
  if (text.front() == '"') {
    std::string inside = text;
    StripQuotes(&inside);
    return NewString(inside);
  }
  // Without the closing brace, "{abc" falls through to the scalar tests and ends as PARSE_ERROR
  // with no log.
  if (text.front() == '{' && text.back() == '}') return ParseList(text);
  // IsInt is tried first, so "7" is an INT while "2147483648", beyond 32 bits, parses as a FLOAT.
  if (IsInt(text)) return NewInt(StringToInt(text));
  if (IsDouble(text)) return NewFloat(StringToFloat(text));
  if (text == "True" || text == "true" || text == "TRUE") return NewBool(true);
  if (text == "False" || text == "false" || text == "FALSE") {
    return NewBool(false);
  }
  return new Val(PARSE_ERROR, nullptr);
}

Val* Val::ParseList(const std::string& text) {
  std::vector<Val> elements;
  const size_t size = text.size();
  auto at_end = [&](size_t i) { return i >= size || text[i] == '\0'; };
  auto fail = [&](const char* reason) {
    LYRRA_LOG_ERROR("Failed to parse a val \"%s\", %s", text.c_str(), reason);
    return new Val(PARSE_ERROR, nullptr);
  };

  size_t i = 1;  // just after the '{'
  while (true) {
    if (at_end(i)) return fail("it didnt end with a }");
    while (IsBlankChar(text[i])) {
      if (at_end(++i)) return fail("failed to find closing }");
    }
    // Stops at the first closing brace, so text after it is never read.
    if (text[i] == '}') break;
    if (IsUnescapedQuote(text, static_cast<int>(i))) {
      size_t close = i + 1;
      while (close < size && !IsUnescapedQuote(text, static_cast<int>(close))) {
        ++close;
      }
      if (close >= size) return fail("failed to find closing quote");
      std::unique_ptr<Val> element(
          NewString(UnescapeString(text.substr(i + 1, close - i - 1))));
      elements.push_back(std::move(*element));
      i = close + 1;
      continue;
    }
    size_t blank = i;
    while (blank < size && !IsBlankChar(text[blank])) ++blank;
    if (blank >= size) return fail("failed to find end of a token");
    const std::string token = text.substr(i, blank - i);
    std::unique_ptr<Val> element;
    if (IsInt(token)) {
      element.reset(NewInt(StringToInt(token)));
    } else if (IsDouble(token)) {
      element.reset(NewFloat(StringToFloat(token)));
    } else {
      // Only numbers may appear bare, so true or a nested { fails here.
      return fail("unknown token type in list");
    }
    elements.push_back(std::move(*element));
    i = blank + 1;
  }
  return MakeList(&elements);
}

}  // namespace lyrra
}  // namespace speech
