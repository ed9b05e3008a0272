/*
 * Loads a grammar archive from a FileResource into the manager's rule map, and only logs an error
 * on export. LoadArchive reads the resource as an istream, layers a FAR reader over an STTable
 * reader, and moves each entry's transducer into fsts_ under its key. A later entry with the same
 * key therefore replaces an earlier one. The map is cleared only after the archive opens, and
 * cleared again if any entry fails; on success the rules are sorted by input label.
 */
#include "engine/common/compat/grammar/grm_manager.h"

#include <istream>
#include <memory>

#include "engine/common/compat/grammar/sttable_far_stream_reader.h"
#include "engine/common/compat/grammar/sttable_stream_reader.h"
#include "engine/common/compat/resource_stream_buffer.h"
#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace compat {

template <class Arc>
void GrmManagerSpec<Arc>::ExportFar(const std::string&) const {
  LYRRA_LOG_ERROR("We don't export FARs through this interface!");
}

template <class Arc>
bool GrmManagerSpec<Arc>::LoadArchive(FileResource* resource) {
  const std::string name = resource->GetName();
  LYRRA_LOG_INFO("Loading FST archive from \"%s\" ...", name.c_str());
  ResourceStreamBuffer buffer(resource);
  std::istream strm(&buffer);
  auto* reader = new STTableStreamReader(&strm);
  STTableFarStreamReader<Arc, std::istream> far(reader);
  if (far.Error()) {
    LYRRA_LOG_ERROR("Unable to open FAR from \"%s\"", name.c_str());
    return false;
  }
  auto& fsts = this->fsts_;
  // Clearing only after the open check keeps the previous rules when the archive cannot be opened.
  fsts.clear();
  for (far.Reset(); !far.Done(); far.Next()) {
    fsts[far.GetKey()] = far.ReleaseFst();
  }
  // A damaged entry would leave the grammar short of rules without a sign.
  if (far.Error()) {
    LYRRA_LOG_ERROR("Failed to read FST archive \"%s\"", name.c_str());
    fsts.clear();
    return false;
  }
  this->SortRuleInputLabels();
  return true;
}

// The only instantiation, for the standard arcs GrmManager derives from.
template class GrmManagerSpec<fst::StdArc>;

}  // namespace compat
}  // namespace lyrra
}  // namespace speech
