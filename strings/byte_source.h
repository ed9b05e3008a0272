// ByteSource: a sequential source of bytes that hands out contiguous runs.

#ifndef STRINGS_BYTE_SOURCE_H_
#define STRINGS_BYTE_SOURCE_H_

#include <cstddef>

#include "strings/stringpiece.h"

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Number of bytes still to be read.
  virtual size_t Available() const = 0;
  // The next contiguous run of bytes; possibly fewer than Available().
  virtual StringPiece Peek() = 0;
  // Consumes n bytes (n <= Available()).
  virtual void Skip(size_t n) = 0;
};

// Copies n bytes from source to dest. False when the source runs dry first
// (the bytes copied so far stay copied and consumed).
bool CopyFromByteSource(ByteSource* source, char* dest, size_t n);

#endif  // STRINGS_BYTE_SOURCE_H_
