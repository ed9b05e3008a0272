// The twenty grammar transducer types, as they are registered with the
// transducer library at start-up:
//
//   plain, shrunk-array store      GrammarCompactFst<I, O>
//   plain, default store           GrammarDefaultStoreFst<I, O>
//   input-side look-ahead          ILabelLookAheadFst<I, O>
//   output-side look-ahead         OLabelLookAheadFst<I, O>
//
// for (I, O) = (uint8, uint8), (uint8, uint16), (uint16, uint8),
// (uint16, uint16), (uint32, uint32): the width digits 1124, 1224, 2124,
// 2224 and 4424 of the type names. A file of any of them is read by the
// library's by-name reading (fst::Fst<StdArc>::Read, ReadFstFromResource),
// and any transducer converts to any of them by name (fst::Convert).
//
// A program that links this library has the types registered; the
// library's link options keep the registering unit in every program.

#ifndef ENGINE_COMMON_GRAMMAR_UTILITIES_GRAMMAR_FST_TYPES_H_
#define ENGINE_COMMON_GRAMMAR_UTILITIES_GRAMMAR_FST_TYPES_H_

#include <cstdint>

#include "engine/common/grammar_utilities/grammar_compact_fst.h"
#include "engine/common/grammar_utilities/look_ahead_fst.h"

namespace fst {
namespace grm_utils {
namespace internal {

using ILabelLookAheadFst1124 = ILabelLookAheadFst<uint8, uint8>;
using OLabelLookAheadFst1124 = OLabelLookAheadFst<uint8, uint8>;
using ILabelLookAheadFst1224 = ILabelLookAheadFst<uint8, uint16>;
using OLabelLookAheadFst1224 = OLabelLookAheadFst<uint8, uint16>;
using ILabelLookAheadFst2124 = ILabelLookAheadFst<uint16, uint8>;
using OLabelLookAheadFst2124 = OLabelLookAheadFst<uint16, uint8>;
using ILabelLookAheadFst2224 = ILabelLookAheadFst<uint16, uint16>;
using OLabelLookAheadFst2224 = OLabelLookAheadFst<uint16, uint16>;
using ILabelLookAheadFst4424 = ILabelLookAheadFst<uint32, uint32>;
using OLabelLookAheadFst4424 = OLabelLookAheadFst<uint32, uint32>;

// Adds the twenty types to the registry for StdArc: the five plain
// shrunk-array types, the five plain default-store types, then the ten
// look-ahead types. Runs once during static initialisation.
void RegisterLookAheadFstTypes();

}  // namespace internal
}  // namespace grm_utils
}  // namespace fst

#endif  // ENGINE_COMMON_GRAMMAR_UTILITIES_GRAMMAR_FST_TYPES_H_
