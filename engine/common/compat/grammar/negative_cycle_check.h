// Whether a transducer may hold a cycle of negative weight. The library's
// searches for the cheapest path assume there is none: over such a cycle
// every round is cheaper than the last, and the search never ends. A file
// can hold one, so code that searches transducers built from files checks
// first.
//
// The check is conservative: it reports any arc of negative (or NaN) weight
// that lies on a cycle, even when the cycle's total weight is not negative.

#ifndef ENGINE_COMMON_COMPAT_GRAMMAR_NEGATIVE_CYCLE_CHECK_H_
#define ENGINE_COMMON_COMPAT_GRAMMAR_NEGATIVE_CYCLE_CHECK_H_

#include <vector>

#include <fst/arcfilter.h>
#include <fst/connect.h>
#include <fst/dfs-visit.h>
#include <fst/fst.h>

namespace speech {
namespace lyrra {
namespace compat {

// Over the arcs `filter` passes (fst::AnyArcFilter for all of them,
// fst::InputEpsilonArcFilter for the cycles a composition with a string
// keeps). `fst` must be expanded (a vector or const transducer).
template <class Filter = fst::AnyArcFilter<fst::StdArc>>
bool NegativeArcOnCycle(const fst::Fst<fst::StdArc>& fst,
                        Filter filter = Filter()) {
  using StateId = fst::StdArc::StateId;
  if (fst.Start() == fst::kNoStateId) return false;
  std::vector<StateId> scc;
  uint64 props = 0;
  fst::SccVisitor<fst::StdArc> visitor(&scc, nullptr, nullptr, &props);
  fst::DfsVisit(fst, &visitor, filter);
  for (fst::StateIterator<fst::Fst<fst::StdArc>> siter(fst); !siter.Done();
       siter.Next()) {
    const StateId s = siter.Value();
    for (fst::ArcIterator<fst::Fst<fst::StdArc>> aiter(fst, s); !aiter.Done();
         aiter.Next()) {
      const fst::StdArc& arc = aiter.Value();
      if (filter(arc) && !(arc.weight.Value() >= 0) &&
          scc[s] == scc[arc.nextstate]) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace compat
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_COMPAT_GRAMMAR_NEGATIVE_CYCLE_CHECK_H_
