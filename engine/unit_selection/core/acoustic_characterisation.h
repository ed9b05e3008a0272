// AcousticCharacterisation: one named, typed acoustic value of a base type
// or a unit: an F0 or a duration (VAL), a codebook index (INDEX), a vector
// of MFCC coefficients (FRAME), a track, a waveform or a serialised message
// (PROTO). The owner keeps the name; its prefix tells the type
// (TypeFromName): "val_f0_first", "index_mfc_last", "frame_mfc_first", ...

#ifndef ENGINE_UNIT_SELECTION_CORE_ACOUSTIC_CHARACTERISATION_H_
#define ENGINE_UNIT_SELECTION_CORE_ACOUSTIC_CHARACTERISATION_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/shared_wave_data.h"
#include "engine/ling_arch/track.h"

namespace speech {
namespace lyrra {

class AcousticCharacterisation {
 public:
  // The codes are those of the engine's voice tools.
  enum Type {
    WAVE = 0,
    TRACK = 1,
    FRAME = 2,
    VAL = 3,
    INDEX = 4,
    PROTO = 5,
    NONE = 6,
  };

  // Type NONE, no value.
  AcousticCharacterisation() = default;
  ~AcousticCharacterisation() { Clear(); }
  AcousticCharacterisation(const AcousticCharacterisation&) = delete;
  AcousticCharacterisation& operator=(const AcousticCharacterisation&) = delete;

  // The type the first of "val_", "index_", "frame_", "wave_", "track_"
  // found anywhere in the name stands for; NONE when there is none (so
  // never PROTO).
  static Type TypeFromName(const std::string& name);

  // Each setter frees the value held before and sets value and type.
  void SetWave(std::unique_ptr<SharedWaveData> wave);
  void SetTrack(std::unique_ptr<Track> track);
  void SetFrame(std::vector<float> frame);
  void SetVal(float value);
  void SetIndex(int32_t index);
  void SetProto(std::string bytes);

  Type type() const { return type_; }
  // The value of the type; the objects are null after Clear.
  float val() const { return value_.number; }
  int32_t index() const { return value_.index; }
  const SharedWaveData* wave() const;
  const Track* track() const;
  const std::vector<float>* frame() const;
  const std::string* proto() const;

  // Frees the owned object; the type stays, its value empty.
  void Clear();

  // The file form: VAL "%.6f", INDEX "%d", FRAME "%.6f " per value, PROTO
  // the bytes, TRACK the binary track file. WAVE and NONE write a message
  // text and return false; PROTO is false on a short write.
  bool WriteValue(FileResource* file) const;
  // The text form: as WriteValue for VAL, INDEX, FRAME and PROTO, the ascii
  // track with six decimals for TRACK, "Unsupported WAVE" and "Unsupported
  // Type" for WAVE and NONE.
  std::string ValueToString() const;
  // The name, then for FRAME a blank and the value count, for PROTO a blank
  // and the byte count.
  std::string NameWithCount(const std::string& name) const;
  // Stores the value under `name`, replacing what is there: VAL as a float,
  // INDEX as an integer, FRAME as its text form, PROTO as its bytes, WAVE
  // and TRACK as "Unsupported WAVE" and "Unsupported TRACK"; NONE stores
  // nothing.
  void AddToTreeMap(const std::string& name, TreeMap* features) const;

 private:
  // A pointer when the type owns an object, so the word is pointer-sized.
  union Value {
    void* object;
    float number;
    int32_t index;
  };

  Value value_ = {nullptr};
  Type type_ = NONE;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_CORE_ACOUSTIC_CHARACTERISATION_H_
