// One compressed integer array (ShrunkArray words plus its 16-byte decode
// key) as it sits in a transducer file, and its reading and writing.
//
// Layout of a region in a stream, integers little-endian; the padding runs
// up to the next multiple of 16 of the stream position and is present only
// in aligned files:
//
//   [padding] int64 byte size of the words (8 x num_words)
//   [padding] uint64 dk0, uint64 dk1
//   [padding] the words
//
// A region read from a stream owns the words through the transducer
// library's MappedFile (a mapping of the file or a block read from the
// stream); a region built in memory owns a heap array (ShrunkArray::
// CopyWords) and has no owner.

#ifndef BASE_SHRUNK_ARRAY_REGION_H_
#define BASE_SHRUNK_ARRAY_REGION_H_

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>

#include <fst/fst.h>
#include <fst/mapped-file.h>

#include "base/bytes_left_in_stream.h"
#include "util/bits/shrunk_array.h"

struct ShrunkArrayRegion {
  ShrunkArrayRegion() = default;
  ShrunkArrayRegion(const ShrunkArrayRegion&) = delete;
  ShrunkArrayRegion& operator=(const ShrunkArrayRegion&) = delete;
  ~ShrunkArrayRegion() { Release(); }

  // Forgets the words without freeing them; the key is left as it is.
  void Init() {
    words = nullptr;
    num_words = 0;
    owner = nullptr;
  }

  // Frees the words (through the owner when there is one) and leaves the
  // region empty, so releasing twice is harmless.
  void Release();

  // Points the reader in *slot at this region, creating it first when the
  // slot is empty. The slot's owner deletes the reader.
  void GetReader(std::unique_ptr<ShrunkArray::Reader>* slot) const {
    if (*slot == nullptr) slot->reset(ShrunkArray::NewReader());
    const uint64_t key[2] = {dk0, dk1};
    (*slot)->Init(words, key);
  }

  // The decode key.
  uint64_t dk0 = 0;
  uint64_t dk1 = 0;
  const uint64_t* words = nullptr;
  uint64_t num_words = 0;
  fst::MappedFile* owner = nullptr;
};

// Reads one region at the stream's position, aligned when the header
// carries the aligned flag; the words are mapped when the options ask for
// mapping and the source allows it, read otherwise. A byte size that is
// negative or larger than what is left in the stream fails the read before
// anything is allocated. On failure logs one of "Read: Alignment failed: ",
// "Read: Failed to read size of region: " or "Read: Read failed: " with the
// source name and returns false; the region then holds whatever it had
// already taken (Release frees it).
bool ReadAlignedRegion(ShrunkArrayRegion* region, std::istream& strm,
                       const fst::FstReadOptions& opts,
                       const fst::FstHeader& hdr);

// Writes one region, aligned when the options ask for it. Returns false
// only when padding fails ("Write: Alignment failed: "); stream errors are
// left to the caller, which checks the stream after its last region.
bool WriteAlignedRegion(const ShrunkArrayRegion& region, std::ostream& strm,
                        const fst::FstWriteOptions& opts);

#endif  // BASE_SHRUNK_ARRAY_REGION_H_
