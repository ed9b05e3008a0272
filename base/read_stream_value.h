// Reading one raw value from a binary stream.

#ifndef BASE_READ_STREAM_VALUE_H_
#define BASE_READ_STREAM_VALUE_H_

#include <istream>

// Reads sizeof(T) bytes, in the machine's byte order, into *value; false
// when the stream ended or failed first.
template <class T>
bool ReadStreamValue(std::istream& strm, T* value) {
  strm.read(reinterpret_cast<char*>(value), sizeof(*value));
  return !strm.fail();
}

#endif  // BASE_READ_STREAM_VALUE_H_
