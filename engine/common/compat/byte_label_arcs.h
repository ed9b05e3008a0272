// ExpandByteLabelArcs: the arcs of compact elements with byte labels, a
// half-precision weight and a 32-bit next state, given as four columns,
// into arc records of four 32-bit fields (input label, output label, float
// weight, next state), as a standard arc lays them out.
//
// An element whose input label is 255 is a final weight: its labels and
// next state become all ones (the "no label" and "no state" ids). Weights
// convert as HalfToFloat converts them, bit for bit.

#ifndef ENGINE_COMMON_COMPAT_BYTE_LABEL_ARCS_H_
#define ENGINE_COMMON_COMPAT_BYTE_LABEL_ARCS_H_

#include <cstddef>
#include <cstdint>

namespace fst {

// Elements k = 0 .. count - 1 into the 16 bytes at arcs + 16 k (arcs of
// any type of that layout may be written through it): eight at a time
// with AVX2 and F16C where the processor has them, else one at a time.
void ExpandByteLabelArcs(size_t count, const uint8_t* ilabels,
                         const uint8_t* olabels, const uint16_t* weights,
                         const uint32_t* nextstates, void* arcs);

}  // namespace fst

#endif  // ENGINE_COMMON_COMPAT_BYTE_LABEL_ARCS_H_
