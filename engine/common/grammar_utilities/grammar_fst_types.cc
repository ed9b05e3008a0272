/*
 * Registers the twenty grammar transducer types with the transducer library's registry, so that
 * reading by type name and converting by name can find them. The registration runs while an
 * exported flag is initialised during static initialisation.
 */
#include "engine/common/grammar_utilities/grammar_fst_types.h"

#include <fst/register.h>
#include <fst/util.h>

namespace fst {
namespace grm_utils {
namespace internal {

// Each registerer is a function-local static, so it is constructed on the first call only, and a
// second call registers nothing again.
void RegisterLookAheadFstTypes() {
  static const FstRegisterer<GrammarCompactFst<uint8, uint8>> r1;
  static const FstRegisterer<GrammarCompactFst<uint8, uint16>> r2;
  static const FstRegisterer<GrammarCompactFst<uint16, uint8>> r3;
  static const FstRegisterer<GrammarCompactFst<uint16, uint16>> r4;
  static const FstRegisterer<GrammarCompactFst<uint32, uint32>> r5;
  static const FstRegisterer<GrammarDefaultStoreFst<uint8, uint8>> r6;
  static const FstRegisterer<GrammarDefaultStoreFst<uint8, uint16>> r7;
  static const FstRegisterer<GrammarDefaultStoreFst<uint16, uint8>> r8;
  static const FstRegisterer<GrammarDefaultStoreFst<uint16, uint16>> r9;
  static const FstRegisterer<GrammarDefaultStoreFst<uint32, uint32>> r10;
  static const FstRegisterer<ILabelLookAheadFst1124> r11;
  static const FstRegisterer<OLabelLookAheadFst1124> r12;
  static const FstRegisterer<ILabelLookAheadFst1224> r13;
  static const FstRegisterer<OLabelLookAheadFst1224> r14;
  static const FstRegisterer<ILabelLookAheadFst2124> r15;
  static const FstRegisterer<OLabelLookAheadFst2124> r16;
  static const FstRegisterer<ILabelLookAheadFst2224> r17;
  static const FstRegisterer<OLabelLookAheadFst2224> r18;
  static const FstRegisterer<ILabelLookAheadFst4424> r19;
  static const FstRegisterer<OLabelLookAheadFst4424> r20;
}

}  // namespace internal
}  // namespace grm_utils
}  // namespace fst

// Referenced by the library's link options, so that every program that
// links the library keeps this unit and its registration.
extern "C" const bool lyrra_grammar_fst_types_registered;
// The comma expression runs the registration first and then sets the flag to true; the flag's
// value records only that the registration ran.
extern "C" const bool lyrra_grammar_fst_types_registered =
    (fst::grm_utils::internal::RegisterLookAheadFstTypes(), true);
