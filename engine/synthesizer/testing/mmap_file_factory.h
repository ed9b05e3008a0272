// A resource factory whose resources map whole files (MmapFileResource), so
// that loaders under test use the files' bytes in place.

#ifndef ENGINE_SYNTHESIZER_TESTING_MMAP_FILE_FACTORY_H_
#define ENGINE_SYNTHESIZER_TESTING_MMAP_FILE_FACTORY_H_

#include <memory>

#include "engine/common/core/file_resource.h"
#include "engine/synthesizer/file_resource_factory.h"

namespace speech {
namespace lyrra {

class MmapFileFactory : public FileResourceFactoryBase {
 public:
  std::unique_ptr<FileResource> NewResource() override;

  // How many resources NewResource made.
  int made = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_SYNTHESIZER_TESTING_MMAP_FILE_FACTORY_H_
