// STTableFarStreamReader: an STTableStreamReader behind the transducer
// library's archive reader interface, as the grammar manager walks it.
//
//   STTableFarStreamReader<fst::StdArc, std::istream> far(
//       new STTableStreamReader(&strm));
//   for (far.Reset(); !far.Done(); far.Next()) { ... far.GetKey() ... }
//
// Find does not search: the archive is walked, never looked up.

#ifndef ENGINE_COMMON_COMPAT_GRAMMAR_STTABLE_FAR_STREAM_READER_H_
#define ENGINE_COMMON_COMPAT_GRAMMAR_STTABLE_FAR_STREAM_READER_H_

#include <istream>
#include <memory>
#include <string>
#include <type_traits>

#include <fst/extensions/far/far.h>
#include <fst/fst.h>

#include "engine/common/compat/grammar/sttable_stream_reader.h"

namespace speech {
namespace lyrra {
namespace compat {

template <class A, class Stream>
class STTableFarStreamReader : public fst::FarReader<A> {
 public:
  static_assert(std::is_same<A, fst::StdArc>::value &&
                    std::is_same<Stream, std::istream>::value,
                "archives hold standard-arc transducers read from istreams");

  // Takes ownership of an opened reader.
  explicit STTableFarStreamReader(STTableStreamReader* reader)
      : reader_(reader) {}

  void Reset() override { reader_->Reset(); }

  // True when the current key is `key`; the reader does not move.
  bool Find(const std::string& key) override {
    return !reader_->error() && reader_->key() == key;
  }

  bool Done() const override {
    return reader_->error() || reader_->index() == reader_->num_entries();
  }

  void Next() override { reader_->Next(); }

  const std::string& GetKey() const override { return reader_->key(); }

  // Owned by the reader until the next move; see ReleaseFst.
  const fst::Fst<A>* GetFst() const override { return reader_->fst(); }

  // Gives the current transducer up to the caller.
  std::unique_ptr<fst::Fst<A>> ReleaseFst() { return reader_->ReleaseFst(); }

  fst::FarType Type() const override { return fst::FarType::STTABLE; }

  bool Error() const override { return reader_->error(); }

 private:
  const std::unique_ptr<STTableStreamReader> reader_;
};

}  // namespace compat
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_COMPAT_GRAMMAR_STTABLE_FAR_STREAM_READER_H_
