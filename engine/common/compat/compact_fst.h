// The engine's low-order compact transducer types, and reading transducers
// of any registered type from file resources.
//
// Two types keep a standard-arc transducer with byte labels and
// half-precision weights (LowOrderCompactor):
//
//   "compact_low_order_1124"               the library's default compact
//                                          store: offsets and an array of
//                                          8-byte elements
//   "compact_low_order_1124_shrunk_array"  ShrunkArrayFstData: five
//                                          compressed columns
//
// Both are registered with the transducer library at start-up, so files of
// either type are read by the library's by-name reading (and so by
// ReadFstFromResource), and any transducer converts to them by name:
//
//   std::unique_ptr<fst::StdFst> compact(
//       fst::Convert(vector_fst, "compact_low_order_1124_shrunk_array"));
//
// Files come from outside: reading either type bounds every count by the
// bytes the stream holds and checks the data before returning it, so a
// damaged file gives null and an error line, never a crash. Start-up also
// makes the library's errors non-fatal ("ERROR" lines and the error
// property), so that no data file can end the process through them.
//
// Converting a transducer whose labels or states do not fit the fields
// gives a transducer with the error property, after the lines "Incompatible
// input label ..." (or output label, target state id) and "CompactFstImpl:
// Input Fst incompatible with compactor"; its store is left empty.

#ifndef ENGINE_COMMON_COMPAT_COMPACT_FST_H_
#define ENGINE_COMMON_COMPAT_COMPACT_FST_H_

#include <cstdint>
#include <istream>
#include <memory>

#include <fst/compact-fst.h>
#include <fst/fst.h>

#include "engine/common/compat/low_order_compactor.h"
#include "engine/common/compat/shrunk_array_fst_data.h"
#include "engine/common/core/file_resource.h"

namespace fst {

using LowOrderCompactor1124 =
    LowOrderCompactor<StdArc, uint8, uint8, uint16, uint32>;
using LowOrderElement1124 = LowOrderCompactor1124::Element;

using LowOrderCompactStore1124 = CompactArcStore<LowOrderElement1124, uint32>;
using LowOrderShrunkArrayStore1124 =
    ShrunkArrayFstData<LowOrderElement1124, uint32>;

// "compact_low_order_1124"
using LowOrderCompactFst1124 =
    CompactArcFst<StdArc, LowOrderCompactor1124, uint32,
                  LowOrderCompactStore1124>;
// "compact_low_order_1124_shrunk_array"
using LowOrderShrunkArrayFst1124 =
    CompactArcFst<StdArc, LowOrderCompactor1124, uint32,
                  LowOrderShrunkArrayStore1124>;

// The library builds a compact transducer's store, compacting every arc,
// before it asks the compactor whether the transducer fits; compacting an
// arc that does not fit ends the process. These two constructors, which
// build the store when a compact transducer is made from another
// transducer, build it only for a transducer that fits, and leave it empty
// otherwise, for the library to refuse the transducer.
template <>
CompactArcCompactor<LowOrderCompactor1124, uint32, LowOrderCompactStore1124>::
    CompactArcCompactor(const Fst<StdArc>& fst,
                        std::shared_ptr<LowOrderCompactor1124> arc_compactor);
template <>
CompactArcCompactor<LowOrderCompactor1124, uint32,
                    LowOrderShrunkArrayStore1124>::
    CompactArcCompactor(const Fst<StdArc>& fst,
                        std::shared_ptr<LowOrderCompactor1124> arc_compactor);

// Reading the default store of "compact_low_order_1124": the library's
// layout and messages, with the counts bounded and the data checked
// (ReadCheckedCompactArrays).
template <>
template <>
LowOrderCompactStore1124* LowOrderCompactStore1124::Read<LowOrderCompactor1124>(
    std::istream& strm, const FstReadOptions& opts, const FstHeader& hdr,
    const LowOrderCompactor1124& arc_compactor);

}  // namespace fst

namespace speech {
namespace lyrra {

// Reads one transducer of any type registered for the standard arc from
// the resource's position, logging "Loading FST from \"<name>\" ..." first.
// Returns null after "Failed to load FST from \"<name>\"" (following the
// library's own lines) when the data is not a readable transducer. The
// resource stays open, its position up to 511 bytes past the transducer.
std::unique_ptr<fst::Fst<fst::StdArc>> ReadFstFromResource(
    FileResource* resource);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_COMPAT_COMPACT_FST_H_
