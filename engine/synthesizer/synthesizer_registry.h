// SynthesizerRegistry: the process-wide map from synthesis method name
// ("hmm", "embedded_hmm", "unit_selection") to the creator of that
// synthesizer.
//
// Synthesizers register at static initialisation through a
// SynthesizerRegistration object in their own .cc file:
//
//   Synthesizer* NewHmmSynthesizer() { return new HmmSynthesizer; }
//   static SynthesizerRegistration registration("hmm", NewHmmSynthesizer);
//
// Synthesizer::Create then looks the method up. The map is made on first
// use; the first registration of a name wins. Written only during static
// initialisation, so it takes no lock.

#ifndef ENGINE_SYNTHESIZER_SYNTHESIZER_REGISTRY_H_
#define ENGINE_SYNTHESIZER_SYNTHESIZER_REGISTRY_H_

#include <string>

namespace speech {
namespace lyrra {

class Synthesizer;

class SynthesizerRegistry {
 public:
  // Makes a new synthesizer, owned by the caller; null when it cannot.
  typedef Synthesizer* (*Creator)();

  // Adds the pair unless `name` is registered already.
  static void Register(const std::string& name, Creator creator);
  // The creator of `name`; null when none is registered.
  static Creator Lookup(const std::string& name);
  // Frees the map; later calls start a new, empty one.
  static void Free();
};

// Registers at construction. At process exit the first registration to be
// destroyed frees the whole map.
class SynthesizerRegistration {
 public:
  SynthesizerRegistration(const std::string& name,
                          SynthesizerRegistry::Creator creator) {
    SynthesizerRegistry::Register(name, creator);
  }
  ~SynthesizerRegistration() { SynthesizerRegistry::Free(); }
  SynthesizerRegistration(const SynthesizerRegistration&) = delete;
  SynthesizerRegistration& operator=(const SynthesizerRegistration&) = delete;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_SYNTHESIZER_SYNTHESIZER_REGISTRY_H_
