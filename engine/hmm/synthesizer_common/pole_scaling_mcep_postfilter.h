// PoleScalingPostfilter: per-model, per-state scale coefficients of the
// mel-cepstral stream, read from a scale file, and their spreading over an
// utterance's frames into the generator set's pole-scaling table (one value
// per frame, 0 for silence and for models without coefficients).
//
// Scale file: text lines, surrounding white space stripped; a line that
// does not start with '{' is ignored. A coefficient line is
//   '{', six characters, NAME, " -", one character, INDEX, "}=", VALUES
// where NAME runs to the first blank followed by '-', INDEX is a decimal
// state index (0 .. 64; others skip the line) and VALUES is a
// comma-separated list of numbers ending at the first blank.
//
//   PoleScalingPostfilter postfilter;  // once, when the voice loads
//   if (!postfilter.Load(project, factory, name)) ...;
//   postfilter.Apply(models, &set);    // per utterance

#ifndef ENGINE_HMM_SYNTHESIZER_COMMON_POLE_SCALING_MCEP_POSTFILTER_H_
#define ENGINE_HMM_SYNTHESIZER_COMMON_POLE_SCALING_MCEP_POSTFILTER_H_

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/project_file.h"
#include "engine/hmm/core/model.h"
#include "engine/hmm/synthesizer_common/parameter_generator_set.h"
#include "engine/synthesizer/file_resource_factory.h"

namespace speech {
namespace lyrra {

class PoleScalingPostfilter {
 public:
  // Per model key, per state index, the coefficients.
  using Table =
      std::unordered_map<std::string, std::vector<std::vector<float>>>;

  // Highest state index a line may name.
  static constexpr long kMaxStateIndex = 64;

  // Reads the scale file `name`, a data file of the voice: a path relative
  // to the project's prefix (absolute paths, '@' and ".." are refused),
  // opened through a new resource of `factory` and released after reading.
  // False, logged, when the path is refused or the file cannot be opened.
  bool Load(const ProjectFile& project, FileResourceFactoryBase* factory,
            const std::string& name);

  // Adds the lines of an opened scale file to the table; malformed lines
  // are ignored. Returns true.
  bool ReadScaleFile(FileResource* file);

  // Writes one value per frame of the models' states into
  // set->mcep_scale_factors; a frame keeps the first value written to it.
  void Apply(const hmm::ModelList& models, ParameterGeneratorSet* set) const;

  // The model key (the name from its second character to the first '=')
  // and the centre phone (the characters of the key after a '-' up to a
  // '+').
  static void ParseModelName(const std::string& name, std::string* key,
                             std::string* centre);

  const Table& table() const { return table_; }

 private:
  void ReadLine(const std::string& line);

  Table table_;
};

// Options of the pole-scaling step the synthesizer records.
struct PoleScalingFilterOptions {
  void Set(float new_scale, bool new_deemphasis, bool new_subtract) {
    scale = new_scale;
    deemphasis = new_deemphasis;
    subtract = new_subtract;
  }

  bool subtract = false;
  bool deemphasis = false;
  float scale = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_COMMON_POLE_SCALING_MCEP_POSTFILTER_H_
