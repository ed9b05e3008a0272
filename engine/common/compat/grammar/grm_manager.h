// GrmManager: the grammar manager the engine creates, loading every rule of
// a grammar archive (see sttable_stream_reader.h) from a FileResource.
//
//   speech::lyrra::compat::GrmManager manager;
//   if (!manager.LoadArchive(resource)) return false;
//   manager.RewriteBytes("CARDINAL_NUMBER_NAME", "21", &words, "", "");

#ifndef ENGINE_COMMON_COMPAT_GRAMMAR_GRM_MANAGER_H_
#define ENGINE_COMMON_COMPAT_GRAMMAR_GRM_MANAGER_H_

#include <string>

#include <fst/fst.h>

#include "engine/common/compat/grammar/abstract_grm_manager.h"
#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {
namespace compat {

template <class Arc>
class GrmManagerSpec : public nlp_grm_language::AbstractGrmManager<Arc> {
 public:
  // Only logs "We don't export FARs through this interface!".
  void ExportFar(const std::string& filename) const override;

  // Replaces the rules by those of the archive at the resource's position,
  // made input-label sorted; a later entry replaces an earlier one of the
  // same key. False after "Unable to open FAR from \"<name>\"" (the map
  // untouched) when the archive's header or offsets are unreadable, and
  // after "Failed to read FST archive \"<name>\"" (the map left empty)
  // when an entry cannot be read. The resource stays the caller's.
  bool LoadArchive(FileResource* resource);
};

class GrmManager : public GrmManagerSpec<fst::StdArc> {};

}  // namespace compat
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_COMPAT_GRAMMAR_GRM_MANAGER_H_
