/*
 * Implements the buffer's block input and output through FileResource calls. underflow refills the
 * get area with one Read. Written bytes collect in the put area until overflow, sync, a seek or
 * destruction sends them through WritePending. StreamPosition reconciles the resource's position
 * with both areas.
 */
#include "engine/common/compat/resource_stream_buffer.h"

#include <algorithm>
#include <cstdint>

namespace speech {
namespace lyrra {

ResourceStreamBuffer::ResourceStreamBuffer(FileResource* resource)
    : resource_(resource) {
  // An empty get area makes the first read call underflow.
  setg(nullptr, nullptr, nullptr);
  setp(put_buffer_, put_buffer_ + kBlockSize - 1);
}

ResourceStreamBuffer::~ResourceStreamBuffer() {
  if (!resource_->IsWritable()) return;
  WritePending();
  resource_->Flush();
}

ResourceStreamBuffer::int_type ResourceStreamBuffer::underflow() {
  int64_t wanted = kBlockSize;
  if (resource_->IsMemoryResource()) {
    // For a memory resource the request is cut to what remains; at its end wanted is 0 and Read is
    // not called.
    wanted = std::min<int64_t>(wanted, resource_->Size() - resource_->Tell());
  }
  const int64_t n = wanted > 0 ? resource_->Read(get_buffer_, 1, wanted) : 0;
  // A negative Read result counts as nothing read, which ends the stream.
  const int64_t got = n > 0 ? n : 0;
  setg(get_buffer_, get_buffer_, get_buffer_ + got);
  if (got == 0) return traits_type::eof();
  return traits_type::to_int_type(get_buffer_[0]);
}

ResourceStreamBuffer::pos_type ResourceStreamBuffer::StreamPosition() const {
  // Example: after reading 10 bytes of a 512-byte block, Tell gives 512 and 502 bytes remain
  // unconsumed, so the result is 10. With "abc" pending instead, the result is 3 more than Tell.
  return pos_type(resource_->Tell() - (egptr() - gptr()) + (pptr() - pbase()));
}

ResourceStreamBuffer::pos_type ResourceStreamBuffer::seekoff(
    off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) {
  // tellg and tellp arrive here. Answering without writing or seeking keeps both the block and the
  // pending output.
  if (dir == std::ios_base::cur && off == 0) return StreamPosition();
  // Pending output belongs where the stream was, not where it goes.
  if (!WritePending()) return pos_type(off_type(-1));
  bool moved;
  if (dir == std::ios_base::end) {
    moved = resource_->Seek(2, off);
  } else if (dir == std::ios_base::beg) {
    moved = resource_->Seek(0, off);
  } else {
    // StreamPosition still subtracts the unconsumed input, so a relative seek is made from the
    // beginning. The pending output is already written by now and adds nothing.
    moved = resource_->Seek(0, static_cast<off_type>(StreamPosition()) + off);
  }
  if (!moved) return pos_type(off_type(-1));
  // The block no longer matches the new position, so it is dropped and the next read refills it.
  setg(get_buffer_, get_buffer_, get_buffer_);
  return StreamPosition();
}

ResourceStreamBuffer::pos_type ResourceStreamBuffer::seekpos(
    pos_type pos, std::ios_base::openmode) {
  if (!WritePending() || !resource_->Seek(0, static_cast<off_type>(pos))) {
    return pos_type(off_type(-1));
  }
  setg(get_buffer_, get_buffer_, get_buffer_);
  return StreamPosition();
}

bool ResourceStreamBuffer::WritePending() {
  const int64_t n = pptr() - pbase();
  if (n == 0) return true;
  if (resource_->Write(pbase(), 1, n) != n) return false;
  // Only a full write empties the put area.
  setp(put_buffer_, put_buffer_ + kBlockSize - 1);
  return true;
}

int ResourceStreamBuffer::sync() { return WritePending() ? 0 : -1; }

ResourceStreamBuffer::int_type ResourceStreamBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return WritePending() ? traits_type::not_eof(c) : traits_type::eof();
  }
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  if (!WritePending()) {
    // Takes c back out, so the pending output is as it was before the call.
    pbump(-1);
    return traits_type::eof();
  }
  return c;
}

}  // namespace lyrra
}  // namespace speech
