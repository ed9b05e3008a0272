// ResourceStreamBuffer: a std::streambuf over a FileResource, so that code
// that reads (or writes) std::streams, such as the transducer library, can
// work on the engine's data files.
//
//   ResourceStreamBuffer buffer(resource);
//   std::istream strm(&buffer);
//   ... read, seekg, tellg ...
//
// Input goes through a 512-byte block: every refill is one resource Read of
// at most 512 bytes, so the resource's position runs ahead of the stream's
// by the bytes not yet consumed. A memory resource is never asked for bytes
// past its end (it would log the attempt), so reading a file to its end or
// asking where the end is logs nothing. Seeks move the resource and drop
// the block; the next read refills it. Output is collected in a 511-byte
// block and written with the resource's Write; the stream's position counts
// the bytes still pending, and a seek writes them first. Input and output
// share the resource's one position.
//
// The buffer neither owns nor closes the resource; the resource must
// outlive it, and nobody else may move the resource's position while the
// buffer is in use.

#ifndef ENGINE_COMMON_COMPAT_RESOURCE_STREAM_BUFFER_H_
#define ENGINE_COMMON_COMPAT_RESOURCE_STREAM_BUFFER_H_

#include <ios>
#include <streambuf>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

class ResourceStreamBuffer : public std::streambuf {
 public:
  // `resource` must not be null.
  explicit ResourceStreamBuffer(FileResource* resource);
  ResourceStreamBuffer(const ResourceStreamBuffer&) = delete;
  ResourceStreamBuffer& operator=(const ResourceStreamBuffer&) = delete;

  // When the resource is writable: writes what is pending and flushes the
  // resource, whether or not that write succeeded. A read-only resource is
  // not touched.
  ~ResourceStreamBuffer() override;

 protected:
  // Reads the next block; end-of-file when the resource has nothing left.
  int_type underflow() override;

  // The open mode is ignored: input and output share one position. A seek
  // the resource refuses returns -1 and changes nothing; one whose pending
  // output cannot be written returns -1 and keeps it.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                   std::ios_base::openmode mode) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode mode) override;

  // Writes the pending output; -1 on a short write.
  int sync() override;

  // Stores c (unless it is end-of-file) and writes the pending output;
  // end-of-file on a short write, which leaves the pending output as it was.
  int_type overflow(int_type c) override;

 private:
  static constexpr int kBlockSize = 512;

  // Where the next character of the stream lies in the resource.
  pos_type StreamPosition() const;
  bool WritePending();

  FileResource* const resource_;
  char get_buffer_[kBlockSize];
  // One byte more than the put area, so overflow can always store its
  // character before writing.
  char put_buffer_[kBlockSize];
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_COMPAT_RESOURCE_STREAM_BUFFER_H_
