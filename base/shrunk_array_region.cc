/*
 * Frees, reads and writes one compressed-array region. Reading consumes, in order, optional
 * padding, the byte size, padding, the two key words, padding and the words, and each stage fails
 * with its own log line; writing emits the same sequence. Release uses owner to decide whether the
 * words came from a mapped file or from a heap array.
 */
#include "base/shrunk_array_region.h"

#include <fst/util.h>

#include "base/bytes_left_in_stream.h"
#include "base/logging.h"

// When a MappedFile owns the words they point into its data, so only the owner is deleted; a heap
// array is freed directly. Init then clears the pointers, so a second call deletes nothing.
void ShrunkArrayRegion::Release() {
  if (owner != nullptr) {
    delete owner;
  } else {
    delete[] words;
  }
  Init();
}

bool ReadAlignedRegion(ShrunkArrayRegion* region, std::istream& strm,
                       const fst::FstReadOptions& opts,
                       const fst::FstHeader& hdr) {
  const bool aligned = (hdr.GetFlags() & fst::FstHeader::IS_ALIGNED) != 0;
  if (aligned && !fst::AlignInput(strm)) {
    LOG(ERROR) << "Read: Alignment failed: " << opts.source;
    return false;
  }
  int64_t byte_size = 0;
  strm.read(reinterpret_cast<char*>(&byte_size), sizeof(byte_size));
  if (!strm) {
    LOG(ERROR) << "Read: Failed to read size of region: " << opts.source;
    return false;
  }
  // The count rounds down: a size of 12 gives one word, though all 12 bytes are consumed later. A
  // negative size gives a huge count here, which the size check below resets to 0.
  region->num_words = static_cast<uint64_t>(byte_size) / 8;
  if (aligned && !fst::AlignInput(strm)) {
    LOG(ERROR) << "Read: Alignment failed: " << opts.source;
    return false;
  }
  strm.read(reinterpret_cast<char*>(&region->dk0), sizeof(region->dk0));
  strm.read(reinterpret_cast<char*>(&region->dk1), sizeof(region->dk1));
  if (aligned && !fst::AlignInput(strm)) {
    LOG(ERROR) << "Read: Alignment failed: " << opts.source;
    return false;
  }
  // The size comes from the file: never let it decide an allocation the
  // stream cannot fill.
  const int64_t left = strm ? BytesLeftInStream(strm) : -1;
  // A stream that failed while reading the key yields -1 here, so a short key, a negative size and
  // a size larger than what is left all share the "Read failed" message.
  if (byte_size < 0 || left < 0 || byte_size > left) {
    region->num_words = 0;
    LOG(ERROR) << "Read: Read failed: " << opts.source;
    return false;
  }
  // The full byte size is handed to Map, which maps it when the options ask for MAP and reads it
  // into a block otherwise; words then points into the owner's data.
  region->owner = fst::MappedFile::Map(
      &strm, opts.mode == fst::FstReadOptions::MAP, opts.source, byte_size);
  if (!strm || region->owner == nullptr) {
    LOG(ERROR) << "Read: Read failed: " << opts.source;
    return false;
  }
  region->words = static_cast<const uint64_t*>(region->owner->data());
  return true;
}

bool WriteAlignedRegion(const ShrunkArrayRegion& region, std::ostream& strm,
                        const fst::FstWriteOptions& opts) {
  if (opts.align && !fst::AlignOutput(strm)) {
    LOG(ERROR) << "Write: Alignment failed: " << opts.source;
    return false;
  }
  // The size is written from num_words, so a region read with an odd byte size is written back as
  // a whole number of words.
  const int64_t byte_size = static_cast<int64_t>(region.num_words * 8);
  strm.write(reinterpret_cast<const char*>(&byte_size), sizeof(byte_size));
  if (opts.align && !fst::AlignOutput(strm)) {
    LOG(ERROR) << "Write: Alignment failed: " << opts.source;
    return false;
  }
  strm.write(reinterpret_cast<const char*>(&region.dk0), sizeof(region.dk0));
  strm.write(reinterpret_cast<const char*>(&region.dk1), sizeof(region.dk1));
  if (opts.align && !fst::AlignOutput(strm)) {
    LOG(ERROR) << "Write: Alignment failed: " << opts.source;
    return false;
  }
  strm.write(reinterpret_cast<const char*>(region.words), byte_size);
  return true;
}
