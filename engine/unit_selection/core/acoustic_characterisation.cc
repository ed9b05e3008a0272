/*
 * Implements a tagged value that holds one acoustic description of a unit: a wave, a track, a
 * float frame, a float, an integer index or a byte string. The setters free whatever the previous
 * type owned and take ownership of the new value. The typed getters return it only when the type
 * matches. The writers turn it into file output, text or a feature-map entry.
 */
#include "engine/unit_selection/core/acoustic_characterisation.h"

#include <utility>

#include "engine/common/core/string_util.h"
#include "engine/common/core/val.h"

namespace speech {
namespace lyrra {

AcousticCharacterisation::Type AcousticCharacterisation::TypeFromName(
    const std::string& name) {
  // Table order decides: the first fragment found anywhere in the name wins, so "frame_val_x"
  // gives VAL. No fragment maps to PROTO, and a name containing none gives NONE.
  static constexpr struct {
    const char* prefix;
    Type type;
  } kPrefixes[] = {{"val_", VAL},
                   {"index_", INDEX},
                   {"frame_", FRAME},
                   {"wave_", WAVE},
                   {"track_", TRACK}};
  for (const auto& entry : kPrefixes) {
    if (name.find(entry.prefix) != std::string::npos) return entry.type;
  }
  return NONE;
}

void AcousticCharacterisation::SetWave(std::unique_ptr<SharedWaveData> wave) {
  // Clear must run before type_ changes, since it frees by the old type; release hands ownership
  // to the untyped pointer.
  Clear();
  type_ = WAVE;
  value_.object = wave.release();
}

void AcousticCharacterisation::SetTrack(std::unique_ptr<Track> track) {
  Clear();
  type_ = TRACK;
  value_.object = track.release();
}

void AcousticCharacterisation::SetFrame(std::vector<float> frame) {
  Clear();
  type_ = FRAME;
  value_.object = new std::vector<float>(std::move(frame));
}

void AcousticCharacterisation::SetVal(float value) {
  Clear();
  type_ = VAL;
  value_.number = value;
}

void AcousticCharacterisation::SetIndex(int32_t index) {
  Clear();
  type_ = INDEX;
  value_.index = index;
}

void AcousticCharacterisation::SetProto(std::string bytes) {
  Clear();
  type_ = PROTO;
  value_.object = new std::string(std::move(bytes));
}

const SharedWaveData* AcousticCharacterisation::wave() const {
  // A mismatched type gives null rather than a cast of the wrong object.
  return type_ == WAVE ? static_cast<SharedWaveData*>(value_.object) : nullptr;
}

const Track* AcousticCharacterisation::track() const {
  return type_ == TRACK ? static_cast<Track*>(value_.object) : nullptr;
}

const std::vector<float>* AcousticCharacterisation::frame() const {
  return type_ == FRAME ? static_cast<std::vector<float>*>(value_.object)
                        : nullptr;
}

const std::string* AcousticCharacterisation::proto() const {
  return type_ == PROTO ? static_cast<std::string*>(value_.object) : nullptr;
}

void AcousticCharacterisation::Clear() {
  // Deleting through the typed getter runs the right destructor. type_ is left as it was, so an
  // object type may afterwards hold a null pointer, which the readers below check for.
  switch (type_) {
    case WAVE:
      delete wave();
      break;
    case TRACK:
      delete track();
      break;
    case FRAME:
      delete frame();
      break;
    case PROTO:
      delete proto();
      break;
    case VAL:
    case INDEX:
    case NONE:
      break;
  }
  value_.object = nullptr;
}

bool AcousticCharacterisation::WriteValue(FileResource* file) const {
  switch (type_) {
    case WAVE:
      file->Printf("Unsupported WAVE");
      return false;
    case TRACK:
      // A failed track write is not the value's failure.
      if (track() != nullptr) track()->SaveBinary(file);
      return true;
    case FRAME:
      if (frame() != nullptr) {
        // Each value is written with six decimals and a trailing space, so {1, 2.5} writes
        // "1.000000 2.500000 ".
        for (float value : *frame()) file->Printf("%.6f ", value);
      }
      return true;
    case VAL:
      file->Printf("%.6f", val());
      return true;
    case INDEX:
      file->Printf("%d", index());
      return true;
    case PROTO: {
      if (proto() == nullptr) return true;
      const int64_t size = static_cast<int64_t>(proto()->size());
      // Writes raw bytes, not text; success means Write reports every byte written.
      return file->Write(proto()->data(), 1, size) == size;
    }
    case NONE:
      break;
  }
  // Only NONE reaches here.
  file->Printf("Unsupported type");
  return false;
}

std::string AcousticCharacterisation::ValueToString() const {
  switch (type_) {
    case WAVE:
      return "Unsupported WAVE";
    case TRACK:
      // Tracks become ASCII text at precision 6, like the other floats here; a missing track gives
      // an empty string.
      return track() != nullptr ? track()->ToAsciiString(6) : "";
    case FRAME: {
      std::string text;
      if (frame() != nullptr) {
        for (float value : *frame()) {
          text += FloatToStringWithPrecision(value, 6) + " ";
        }
      }
      return text;
    }
    case VAL:
      return FloatToStringWithPrecision(val(), 6);
    case INDEX:
      return IntToString(index());
    case PROTO:
      return proto() != nullptr ? *proto() : "";
    case NONE:
      break;
  }
  return "Unsupported Type";
}

std::string AcousticCharacterisation::NameWithCount(
    const std::string& name) const {
  // Frames and protos carry their element count after a space, so "frame_x" with 13 values gives
  // "frame_x 13". A null object counts 0, and every other type keeps the name unchanged.
  if (type_ == FRAME) {
    const size_t count = frame() != nullptr ? frame()->size() : 0;
    return name + " " + Uint32ToString(static_cast<uint32_t>(count));
  }
  if (type_ == PROTO) {
    const size_t count = proto() != nullptr ? proto()->size() : 0;
    return name + " " + Uint32ToString(static_cast<uint32_t>(count));
  }
  return name;
}

void AcousticCharacterisation::AddToTreeMap(const std::string& name,
                                            TreeMap* features) const {
  // Waves and tracks are stored as marker strings, and frames and protos as ValueToString's text,
  // including a frame's trailing space; NONE adds nothing.
  switch (type_) {
    case WAVE:
      features->Set(name, Val::NewString("Unsupported WAVE"));
      break;
    case TRACK:
      features->Set(name, Val::NewString("Unsupported TRACK"));
      break;
    case FRAME:
    case PROTO:
      features->Set(name, Val::NewString(ValueToString()));
      break;
    case VAL:
      features->Set(name, Val::NewFloat(val()));
      break;
    case INDEX:
      features->Set(name, Val::NewInt(index()));
      break;
    case NONE:
      break;
  }
}

}  // namespace lyrra
}  // namespace speech
