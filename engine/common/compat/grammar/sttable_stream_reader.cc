/*
 * Checks the header and the offset table once in the constructor, then reads one entry at a time.
 * The constructor, Reset and Next all go through ReadEntry, which seeks to a stored offset, reads
 * the key and hands the rest of the entry to ReadFstChecked. Any failure sets error_; after that
 * Next does nothing and Reset only sets the index to 0.
 */
#include "engine/common/compat/grammar/sttable_stream_reader.h"

#include "engine/common/compat/grammar/checked_fst_reader.h"
#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace compat {
namespace {

template <class T>
bool ReadValue(std::istream* strm, T* value) {
  strm->read(reinterpret_cast<char*>(value), sizeof(*value));
  return !strm->fail();
}

// The source name the library's default read options give.
constexpr char kSource[] = "<unspecified>";

}  // namespace

STTableStreamReader::STTableStreamReader(std::istream* strm) : strm_(strm) {
  int32_t magic = 0;
  int32_t version = 0;
  // Results go unchecked here: a stream too short for the header fails the magic comparison
  // instead, as the empty and two-byte test streams show.
  ReadValue(strm_, &magic);
  ReadValue(strm_, &version);
  if (magic != kSTTableMagic) {
    LYRRA_LOG_ERROR("Wrong file type! expecting %d, got %d", kSTTableMagic,
                    magic);
    error_ = true;
    return;
  }
  if (version != kSTTableVersion) {
    LYRRA_LOG_ERROR("Wrong file version!");
    error_ = true;
    return;
  }
  strm_->seekg(0, std::ios::end);
  const int64_t size = strm_->tellg();
  int64_t count = -1;
  // Under 16 bytes there is no room for both the header and the count, so count stays -1 and is
  // refused.
  if (size >= 16) {
    strm_->seekg(size - 8);
    ReadValue(strm_, &count);
  }
  // The offsets table lies between the 8 header bytes and the count.
  if (strm_->fail() || count < 0 || count > (size - 16) / 8) {
    LYRRA_LOG_ERROR("Wrong entry count %lld for an archive of %lld bytes!",
                    static_cast<long long>(count),
                    static_cast<long long>(size));
    error_ = true;
    return;
  }
  table_start_ = size - 8 - 8 * count;
  strm_->seekg(table_start_);
  positions_.resize(count);
  // A bad offset clears positions_, so num_entries() reads 0 and no entry is read.
  for (int64_t& position : positions_) {
    // An entry holds at least its key length.
    if (!ReadValue(strm_, &position) || position < 8 ||
        position > table_start_ - 4) {
      LYRRA_LOG_ERROR("Error reading file!");
      positions_.clear();
      error_ = true;
      return;
    }
  }
  if (!positions_.empty()) ReadEntry(0);
}

void STTableStreamReader::Reset() {
  if (error_ || positions_.empty()) {
    index_ = 0;
    return;
  }
  ReadEntry(0);
}

void STTableStreamReader::Next() {
  if (error_) return;
  // Moving past the last entry reads nothing and leaves the last key and transducer in place;
  // index_ == num_entries() marks the end.
  if (index_ + 1 >= num_entries()) {
    index_ = num_entries();
    return;
  }
  ReadEntry(index_ + 1);
}

bool STTableStreamReader::ReadEntry(int64_t index) {
  const int64_t position = positions_[index];
  strm_->seekg(position);
  key_.clear();
  int32_t length = -1;
  ReadValue(strm_, &length);
  // The key must end before the offset table: position + 4 + length <= table_start_.
  if (strm_->fail() || length < 0 || length > table_start_ - position - 4) {
    LYRRA_LOG_ERROR("Error reading file!");
    error_ = true;
    return false;
  }
  key_.resize(length);
  strm_->read(&key_[0], length);
  fst_ = ReadFstChecked(*strm_, kSource);
  if (fst_ == nullptr) {
    error_ = true;
    return false;
  }
  if (strm_->fail()) {
    LYRRA_LOG_ERROR("Error reading entry for key \"%s\"", key_.c_str());
    fst_.reset();
    error_ = true;
    return false;
  }
  // The index moves only on success; after a failed Next, Done ends the walk through error_.
  index_ = index;
  return true;
}

}  // namespace compat
}  // namespace lyrra
}  // namespace speech
