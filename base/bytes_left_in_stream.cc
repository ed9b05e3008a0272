/*
 * Measures the bytes left by seeking to the end and back, restoring the position; any failed
 * position or seek gives -1.
 */
#include "base/bytes_left_in_stream.h"

int64_t BytesLeftInStream(std::istream& strm) {
  const std::istream::pos_type pos = strm.tellg();
  if (pos < 0) return -1;
  strm.seekg(0, std::ios::end);
  const std::istream::pos_type end = strm.tellg();
  strm.seekg(pos);
  if (end < 0 || !strm) return -1;
  return static_cast<int64_t>(end - pos);
}
