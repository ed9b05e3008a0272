// Reading a grammar archive: named transducers in the string-table layout
// of the transducer library, from a seekable stream (over a FileResource,
// through ResourceStreamBuffer), one entry at a time.
//
// Layout, integers little-endian:
//
//   int32 magic 2125656924, int32 version 1
//   the entries, each: int32 key length L, L key bytes, one transducer as
//     the library writes it to a stream
//   ... (the library's writer puts a copy of N here)
//   N x int64: the absolute offset of each entry, in visiting order
//   int64 N
//
//   std::istream strm(&buffer);
//   STTableStreamReader reader(&strm);
//   for (; !reader.error() && reader.index() < reader.num_entries();
//        reader.Next()) { ... reader.key(), reader.fst() ... }
//
// Counts and offsets come from outside: the constructor refuses an entry
// count or an offset the stream cannot hold, and every entry's key length
// and transducer are checked against the bytes before they are read
// (ReadFstChecked). Failures set a sticky error flag after one error line
// of the engine logger (transducer failures after the library's lines).

#ifndef ENGINE_COMMON_COMPAT_GRAMMAR_STTABLE_STREAM_READER_H_
#define ENGINE_COMMON_COMPAT_GRAMMAR_STTABLE_STREAM_READER_H_

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fst/fst.h>

namespace speech {
namespace lyrra {
namespace compat {

constexpr int32_t kSTTableMagic = 2125656924;
constexpr int32_t kSTTableVersion = 1;

class STTableStreamReader {
 public:
  // Reads the header and the offsets, then entry 0 (when there is one).
  // `strm` is not owned and must outlive the reader.
  explicit STTableStreamReader(std::istream* strm);
  STTableStreamReader(const STTableStreamReader&) = delete;
  STTableStreamReader& operator=(const STTableStreamReader&) = delete;

  // Back to entry 0 and reads it; nothing once the error flag is set.
  void Reset();
  // To the next entry and reads it; past the last one the index becomes
  // num_entries() and nothing is read. Nothing once the error flag is set.
  void Next();

  int64_t num_entries() const { return static_cast<int64_t>(positions_.size()); }
  int64_t index() const { return index_; }
  const std::string& key() const { return key_; }
  // The current entry's transducer, owned by the reader; null in error.
  const fst::Fst<fst::StdArc>* fst() const { return fst_.get(); }
  // Gives the current transducer up to the caller.
  std::unique_ptr<fst::Fst<fst::StdArc>> ReleaseFst() {
    return std::move(fst_);
  }
  bool error() const { return error_; }

 private:
  // Reads the entry at positions_[index] into key_ and fst_ and makes it
  // current; false (and the error flag) on failure.
  bool ReadEntry(int64_t index);

  std::istream* const strm_;
  int64_t index_ = 0;
  std::vector<int64_t> positions_;
  // Where the offsets table begins: entries end before it.
  int64_t table_start_ = 0;
  std::string key_;
  std::unique_ptr<fst::Fst<fst::StdArc>> fst_;
  bool error_ = false;
};

}  // namespace compat
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_COMPAT_GRAMMAR_STTABLE_STREAM_READER_H_
