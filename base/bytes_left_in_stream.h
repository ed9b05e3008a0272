// How many bytes an input stream still holds.
//
// Readers of untrusted files compare the counts a file declares with what
// is left before they allocate or loop over them.

#ifndef BASE_BYTES_LEFT_IN_STREAM_H_
#define BASE_BYTES_LEFT_IN_STREAM_H_

#include <cstdint>
#include <istream>

// Bytes from the stream's read position to its end, leaving the position
// where it was; -1 when the stream cannot tell. It seeks the stream buffer
// (to the end and back) and reads nothing, so a buffer over a file
// resource works it out from the resource's size and position.
int64_t BytesLeftInStream(std::istream& strm);

#endif  // BASE_BYTES_LEFT_IN_STREAM_H_
