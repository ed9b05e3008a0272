#include "engine/common/grammar_utilities/look_ahead_dispatch.h"

#include <memory>

#include <fst/accumulator.h>
#include <fst/label-reachable.h>

namespace fst {
namespace grm_utils {
namespace {

using internal::ILabelAlterMatcherFst;
using internal::ILabelLookAheadFst;
using internal::OLabelAlterMatcherFst;
using internal::OLabelLookAheadFst;

// The pair of classes that report one look-ahead type name: the compact
// type and its expanded counterpart.
template <class CompactType, class ExpandedType>
struct LookAheadTypes {
  using Compact = CompactType;
  using Expanded = ExpandedType;
};

// The add-on pair of `fst` when it is of one of `Types`' classes.
template <class Types>
std::shared_ptr<typename Types::Compact::D> SharedAddOn(
    const Fst<StdArc>& fst) {
  if (const auto* compact = dynamic_cast<const typename Types::Compact*>(&fst)) {
    return compact->GetSharedAddOn();
  }
  if (const auto* expanded =
          dynamic_cast<const typename Types::Expanded*>(&fst)) {
    return expanded->GetSharedAddOn();
  }
  return nullptr;
}

// Calls visit(LookAheadTypes<...>()) for the type named as `fst` and
// returns its result, or `none` when the name is none of the ten.
template <class Result, class Visit>
Result VisitByTypeName(const Fst<StdArc>& fst, Result none, Visit visit) {
  const std::string& type = fst.Type();
  Result result = none;
  auto try_type = [&](auto types) {
    using Types = decltype(types);
    if (type != Types::Compact::kTypeName) return false;
    result = visit(types);
    return true;
  };
  try_type(LookAheadTypes<ILabelLookAheadFst<uint8, uint8>,
                          ILabelAlterMatcherFst<uint8, uint8>>()) ||
      try_type(LookAheadTypes<OLabelLookAheadFst<uint8, uint8>,
                              OLabelAlterMatcherFst<uint8, uint8>>()) ||
      try_type(LookAheadTypes<ILabelLookAheadFst<uint8, uint16>,
                              ILabelAlterMatcherFst<uint8, uint16>>()) ||
      try_type(LookAheadTypes<OLabelLookAheadFst<uint8, uint16>,
                              OLabelAlterMatcherFst<uint8, uint16>>()) ||
      try_type(LookAheadTypes<ILabelLookAheadFst<uint16, uint8>,
                              ILabelAlterMatcherFst<uint16, uint8>>()) ||
      try_type(LookAheadTypes<OLabelLookAheadFst<uint16, uint8>,
                              OLabelAlterMatcherFst<uint16, uint8>>()) ||
      try_type(LookAheadTypes<ILabelLookAheadFst<uint16, uint16>,
                              ILabelAlterMatcherFst<uint16, uint16>>()) ||
      try_type(LookAheadTypes<OLabelLookAheadFst<uint16, uint16>,
                              OLabelAlterMatcherFst<uint16, uint16>>()) ||
      try_type(LookAheadTypes<ILabelLookAheadFst<uint32, uint32>,
                              ILabelAlterMatcherFst<uint32, uint32>>()) ||
      try_type(LookAheadTypes<OLabelLookAheadFst<uint32, uint32>,
                              OLabelAlterMatcherFst<uint32, uint32>>());
  return result;
}

}  // namespace

bool RelabelForLookAhead(const Fst<StdArc>& lookahead_fst,
                         MutableFst<StdArc>* fst) {
  return VisitByTypeName(lookahead_fst, false, [&](auto types) {
    using Types = decltype(types);
    using Data = typename Types::Compact::MemberData;
    const auto pair = SharedAddOn<Types>(lookahead_fst);
    if (pair == nullptr) return false;
    const std::shared_ptr<Data> data =
        pair->First() != nullptr ? pair->SharedFirst() : pair->SharedSecond();
    if (data == nullptr) return false;
    // Unknown labels are numbered in this object only: the shared map stays
    // as the grammar's file gave it.
    LabelReachable<StdArc, DefaultAccumulator<StdArc>, Data> reachable(data);
    reachable.Relabel(fst, /*relabel_input=*/!Types::Compact::kReachInput);
    return true;
  });
}

Fst<StdArc>* MakeLookAheadMatcherFst(const Fst<StdArc>& fst) {
  return VisitByTypeName<Fst<StdArc>*>(fst, nullptr, [&](auto types) {
    using Types = decltype(types);
    const auto pair = SharedAddOn<Types>(fst);
    if (pair == nullptr) return static_cast<Fst<StdArc>*>(nullptr);
    return static_cast<Fst<StdArc>*>(
        new typename Types::Expanded(fst, pair));
  });
}

}  // namespace grm_utils
}  // namespace fst
