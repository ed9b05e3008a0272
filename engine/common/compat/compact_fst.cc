#include "engine/common/compat/compact_fst.h"

#include <istream>
#include <string>
#include <utility>

#include <fst/register.h>
#include <fst/util.h>

#include "engine/common/compat/compact_data_check.h"
#include "engine/common/compat/resource_stream_buffer.h"
#include "engine/common/core/logger.h"

namespace fst {
namespace {

// The store for `fst`, or an empty one when its arcs do not fit.
template <class Store>
std::shared_ptr<Store> StoreIfFits(const Fst<StdArc>& fst,
                                   const LowOrderCompactor1124& compactor) {
  if (!compactor.Fits(fst)) return std::make_shared<Store>();
  return std::make_shared<Store>(fst, compactor);
}

}  // namespace

template <>
CompactArcCompactor<LowOrderCompactor1124, uint32, LowOrderCompactStore1124>::
    CompactArcCompactor(const Fst<StdArc>& fst,
                        std::shared_ptr<LowOrderCompactor1124> arc_compactor)
    : arc_compactor_(std::move(arc_compactor)),
      compact_store_(
          StoreIfFits<LowOrderCompactStore1124>(fst, *arc_compactor_)) {}

template <>
CompactArcCompactor<LowOrderCompactor1124, uint32,
                    LowOrderShrunkArrayStore1124>::
    CompactArcCompactor(const Fst<StdArc>& fst,
                        std::shared_ptr<LowOrderCompactor1124> arc_compactor)
    : arc_compactor_(std::move(arc_compactor)),
      compact_store_(
          StoreIfFits<LowOrderShrunkArrayStore1124>(fst, *arc_compactor_)) {}

template <>
template <>
LowOrderCompactStore1124* LowOrderCompactStore1124::Read<LowOrderCompactor1124>(
    std::istream& strm, const FstReadOptions& opts, const FstHeader& hdr,
    const LowOrderCompactor1124&) {
  CompactArrays<LowOrderElement1124, uint32> arrays;
  if (!ReadCheckedCompactArrays(strm, opts, hdr, &arrays)) return nullptr;
  auto* store = new LowOrderCompactStore1124;
  store->states_region_ = arrays.states_region;
  store->compacts_region_ = arrays.compacts_region;
  store->states_ = static_cast<uint32*>(arrays.states_region->mutable_data());
  store->compacts_ = static_cast<LowOrderElement1124*>(
      arrays.compacts_region->mutable_data());
  store->nstates_ = arrays.nstates;
  store->ncompacts_ = arrays.ncompacts;
  store->narcs_ = arrays.narcs;
  store->start_ = arrays.start;
  return store;
}

namespace {

// Start-up: the two types join the registry, and the library's errors stop
// being fatal, before any transducer is read.
struct Registration {
  Registration() { FLAGS_fst_error_fatal = false; }
};

const Registration registration;
const FstRegisterer<LowOrderCompactFst1124> compact_registerer;
const FstRegisterer<LowOrderShrunkArrayFst1124> shrunk_array_registerer;

}  // namespace
}  // namespace fst

namespace speech {
namespace lyrra {
namespace {

// The first field of a transducer header; the library keeps it private.
constexpr int32_t kFstMagicNumber = 2125659606;

// Walks the texts of a transducer header the way the library reads them.
// The library appends the bytes of each text one at a time, as many as the
// length before the text says, whether or not the stream holds them: a
// damaged length costs up to 2 GiB.
class HeaderTextScan {
 public:
  explicit HeaderTextScan(FileResource* resource) : resource_(resource) {}

  // False when a text of the header (its type and arc type names, the names
  // and symbols of its symbol tables) is longer than the bytes left. Data
  // that ends early or is no transducer header passes: the library reports
  // that itself.
  bool Fits() {
    int32_t magic = 0;
    if (!Read(&magic) || magic != kFstMagicNumber) return true;
    if (!SkipText() || !SkipText()) return !too_long_;
    int32_t version, flags;
    uint64_t fields[4];  // properties, start, state count, arc count
    if (!Read(&version) || !Read(&flags) ||
        ReadValues64(resource_, fields, 4, false) != 4) {
      return true;
    }
    constexpr int32_t kHasInputSymbols = 1, kHasOutputSymbols = 2;
    if ((flags & kHasInputSymbols) != 0 && !SkipSymbolTable()) {
      return !too_long_;
    }
    if ((flags & kHasOutputSymbols) != 0) SkipSymbolTable();
    return !too_long_;
  }

 private:
  template <typename T>
  bool Read(T* value) {
    return ReadValues(resource_, value, 1, false) == 1;
  }

  // False at the end of the data or past a text too long for it.
  bool SkipText() {
    int32_t length = 0;
    if (!Read(&length)) return false;
    if (length <= 0) return true;  // read as an empty text
    if (length > resource_->Size() - resource_->Tell()) {
      too_long_ = true;
      return false;
    }
    return resource_->Seek(1, length);
  }

  // A table: magic, name, available key, symbol count, then each symbol
  // and its key. Every symbol takes at least 12 bytes, so the walk ends
  // with the data whatever the count says.
  bool SkipSymbolTable() {
    int32_t magic;
    int64_t available_key, count, key;
    if (!Read(&magic) || !SkipText() || !Read(&available_key) ||
        !Read(&count)) {
      return false;
    }
    for (int64_t i = 0; i < count; ++i) {
      if (!SkipText() || !Read(&key)) return false;
    }
    return true;
  }

  FileResource* const resource_;
  bool too_long_ = false;
};

// HeaderTextScan::Fits at the resource's position, which is kept.
bool HeaderTextsFit(FileResource* resource) {
  const int64_t start = resource->Tell();
  const bool fit = HeaderTextScan(resource).Fits();
  resource->Seek(0, start);
  return fit;
}

}  // namespace

std::unique_ptr<fst::Fst<fst::StdArc>> ReadFstFromResource(
    FileResource* resource) {
  const std::string name = resource->GetName();
  LYRRA_LOG_INFO("Loading FST from \"%s\" ...", name.c_str());
  if (!HeaderTextsFit(resource)) {
    LYRRA_LOG_ERROR("FST header of \"%s\" holds a text longer than the file",
                    name.c_str());
    LYRRA_LOG_ERROR("Failed to load FST from \"%s\"", name.c_str());
    return nullptr;
  }
  std::unique_ptr<fst::Fst<fst::StdArc>> result;
  {
    ResourceStreamBuffer buffer(resource);
    std::istream strm(&buffer);
    result.reset(fst::Fst<fst::StdArc>::Read(strm, fst::FstReadOptions(name)));
  }
  // The header's properties come from the file; a transducer marked broken
  // reports no states while its iterators still walk its store.
  if (result != nullptr && result->Properties(fst::kError, false) != 0) {
    LYRRA_LOG_ERROR("FST in \"%s\" has the error property", name.c_str());
    result.reset();
  }
  if (result == nullptr) {
    LYRRA_LOG_ERROR("Failed to load FST from \"%s\"", name.c_str());
  }
  return result;
}

}  // namespace lyrra
}  // namespace speech
