/*
 * Completes the engine's low-order compact types and reads transducers from file resources. The
 * two compactor constructors build their store only through StoreIfFits, the default store's Read
 * takes the checked body, and two static registerers add both types to the registry when the
 * program loads. ReadFstFromResource wraps the resource in a stream, refuses headers whose texts
 * outrun the file before the library reads them, and then refuses results carrying the error
 * property.
 */
#include "engine/common/compat/compact_fst.h"

#include <istream>
#include <string>
#include <utility>

#include <fst/register.h>

#include "engine/common/compat/compact_data_check.h"
#include "engine/common/compat/fst_header_check.h"
#include "engine/common/compat/resource_stream_buffer.h"
#include "engine/common/core/logger.h"

namespace fst {

// The store is built from the member *arc_compactor_, since the parameter is null once moved from.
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

// On a failed read the macro body returns null; the compactor argument goes unused.
template <>
template <>
LowOrderCompactStore1124* LowOrderCompactStore1124::Read<LowOrderCompactor1124>(
    std::istream& strm, const FstReadOptions& opts, const FstHeader& hdr,
    const LowOrderCompactor1124&) CHECKED_COMPACT_ARC_STORE_READ_BODY

namespace {

// Start-up: the two types join the registry before any transducer is read.
const FstRegisterer<LowOrderCompactFst1124> compact_registerer;
const FstRegisterer<LowOrderShrunkArrayFst1124> shrunk_array_registerer;

}  // namespace
}  // namespace fst

namespace speech {
namespace lyrra {

std::unique_ptr<fst::Fst<fst::StdArc>> ReadFstFromResource(
    FileResource* resource) {
  const std::string name = resource->GetName();
  LYRRA_LOG_INFO("Loading FST from \"%s\" ...", name.c_str());
  // Kept to rewind the resource when the header texts do not fit.
  const int64_t start = resource->Tell();
  std::unique_ptr<fst::Fst<fst::StdArc>> result;
  bool texts_fit;
  {
    ResourceStreamBuffer buffer(resource);
    std::istream strm(&buffer);
    // Checked first so Fst::Read never runs on such a header; result then stays null.
    texts_fit = fst::HeaderTextsFit(strm);
    if (texts_fit) {
      result.reset(
          fst::Fst<fst::StdArc>::Read(strm, fst::FstReadOptions(name)));
    }
  }
  if (!texts_fit) {
    // Only this path rewinds; after a failed library read the position is left where reading
    // stopped.
    resource->Seek(0, start);  // the stream buffer read ahead
    LYRRA_LOG_ERROR("FST header of \"%s\" holds a text longer than the file",
                    name.c_str());
    LYRRA_LOG_ERROR("Failed to load FST from \"%s\"", name.c_str());
    return nullptr;
  }
  // The header's properties come from the file; a transducer marked broken
  // reports no states while its iterators still walk its store.
  if (result != nullptr && result->Properties(fst::kError, false) != 0) {
    LYRRA_LOG_ERROR("FST in \"%s\" has the error property", name.c_str());
    result.reset();
  }
  // Covers both a null from Read and a result dropped for the error property, so the failure line
  // appears once.
  if (result == nullptr) {
    LYRRA_LOG_ERROR("Failed to load FST from \"%s\"", name.c_str());
  }
  return result;
}

}  // namespace lyrra
}  // namespace speech
