// Splitting with backslash escapes: "a\,b,c" at ',' gives "a,b" and "c".

#ifndef STRINGS_ESCAPED_SPLIT_H_
#define STRINGS_ESCAPED_SPLIT_H_

#include <cstdint>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "strings/stringpiece.h"

// A set of byte values.
class ByteSet {
 public:
  ByteSet() : bits_{0, 0, 0, 0} {}
  // The bytes of a C string.
  explicit ByteSet(const char* bytes);

  void Add(unsigned char b) { bits_[b / 64] |= uint64_t{1} << (b % 64); }
  bool Test(unsigned char b) const {
    return (bits_[b / 64] >> (b % 64)) & 1;
  }

 private:
  uint64_t bits_[4];
};

// Splits at delimiter bytes (which must not include '\'). A backslash
// before a delimiter or a backslash stands for that byte alone; before any
// other byte, or at the end, it stays. Empty tokens are dropped except by
// SplitWithEscapesKeepEmpty. Results are appended to.
void SplitWithEscapes(StringPiece text, const ByteSet& delimiters,
                      std::vector<std::string>* result);
void SplitWithEscapesKeepEmpty(StringPiece text, const ByteSet& delimiters,
                               std::vector<std::string>* result);
void SplitWithEscapesToSet(StringPiece text, const ByteSet& delimiters,
                           std::set<std::string>* result);
void SplitWithEscapesToHashSet(StringPiece text, const ByteSet& delimiters,
                               std::unordered_set<std::string>* result);

#endif  // STRINGS_ESCAPED_SPLIT_H_
