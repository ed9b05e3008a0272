/*
 * Makes a new mmap-backed resource per call and counts it in made for tests.
 */
#include "engine/synthesizer/testing/mmap_file_factory.h"

#include "engine/common/core/mmap_file_resource.h"

namespace speech {
namespace lyrra {

std::unique_ptr<FileResource> MmapFileFactory::NewResource() {
  ++made;
  return std::make_unique<MmapFileResource>();
}

}  // namespace lyrra
}  // namespace speech
