// FileResourceFactoryBase: makes file resources of one kind.
//
// The engine opens its data files through a factory so that the service can
// serve them from memory and tests from disk:
//
//   std::unique_ptr<FileResource> file = factory->NewResource();
//   if (!project->GetResource(file.get(), "RunVoiceFile", nullptr)) ...

#ifndef ENGINE_SYNTHESIZER_FILE_RESOURCE_FACTORY_H_
#define ENGINE_SYNTHESIZER_FILE_RESOURCE_FACTORY_H_

#include <memory>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

class FileResourceFactoryBase {
 public:
  virtual ~FileResourceFactoryBase() = default;
  // A new, unopened resource of the factory's kind, owned by the caller.
  virtual std::unique_ptr<FileResource> NewResource() = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_SYNTHESIZER_FILE_RESOURCE_FACTORY_H_
