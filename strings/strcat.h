// StrCat builds a string from pieces in one allocation; StrAppend appends
// pieces to a string with one resize.
//
//   std::string name = StrCat("low_order_", 1, 1, 2, 4);  // "low_order_1124"
//   StrAppend(&message, " found in ", file);
//
// A piece is a StrCatArg: a C string, std::string, StringPiece or integer
// (written in decimal into the argument's own buffer). Pieces are joined
// with nothing in between.

#ifndef STRINGS_STRCAT_H_
#define STRINGS_STRCAT_H_

#include <cstdint>
#include <initializer_list>
#include <string>

#include "strings/fast_number_format.h"
#include "strings/stringpiece.h"

class StrCatArg {
 public:
  StrCatArg(const char* c_str) : piece_(c_str) {}  // NOLINT
  StrCatArg(const std::string& str) : piece_(str) {}  // NOLINT
  StrCatArg(StringPiece piece) : piece_(piece) {}  // NOLINT
  StrCatArg(int i)  // NOLINT
      : piece_(digits_, FastInt32ToBufferLeft(i, digits_) - digits_) {}
  StrCatArg(unsigned int u)  // NOLINT
      : piece_(digits_, FastUInt32ToBufferLeft(u, digits_) - digits_) {}
  StrCatArg(long i)  // NOLINT
      : piece_(digits_, FastInt64ToBufferLeft(i, digits_) - digits_) {}
  StrCatArg(unsigned long u)  // NOLINT
      : piece_(digits_, FastUInt64ToBufferLeft(u, digits_) - digits_) {}
  StrCatArg(long long i)  // NOLINT
      : piece_(digits_, FastInt64ToBufferLeft(i, digits_) - digits_) {}
  StrCatArg(unsigned long long u)  // NOLINT
      : piece_(digits_, FastUInt64ToBufferLeft(u, digits_) - digits_) {}
  // A char would silently print as its code; pass a string instead.
  StrCatArg(char) = delete;

  // The piece may point into this object's own buffer.
  StrCatArg(const StrCatArg&) = delete;
  StrCatArg& operator=(const StrCatArg&) = delete;

  const char* data() const { return piece_.data(); }
  stringpiece_ssize_type size() const { return piece_.size(); }
  StringPiece piece() const { return piece_; }

 private:
  char digits_[kFastToBufferSize];  // before piece_, which views it
  StringPiece piece_;
};

// The name the transducer code uses.
typedef StrCatArg AlphaNum;

namespace strings_internal {

std::string CatPieces(std::initializer_list<StringPiece> pieces);
// Ends the process when a piece views the result's own bytes.
void AppendPieces(std::string* result,
                  std::initializer_list<StringPiece> pieces);

}  // namespace strings_internal

template <typename... Args>
std::string StrCat(const Args&... args) {
  return strings_internal::CatPieces(
      {static_cast<const StrCatArg&>(args).piece()...});
}

// No piece may view the bytes of *result itself.
template <typename... Args>
void StrAppend(std::string* result, const Args&... args) {
  strings_internal::AppendPieces(
      result, {static_cast<const StrCatArg&>(args).piece()...});
}

#endif  // STRINGS_STRCAT_H_
