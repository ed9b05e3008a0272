/*
 * Reads, writes and clones the mean and variance vectors of a model set through the VectorMacro
 * template, instantiated twice. MeanKind and VarianceKind supply the keyword, the macro letter,
 * the registry, the value transform for writing and the error messages. Read takes either a macro
 * reference, resolved through the kind's registry, or an inline vector, which it registers
 * unnamed; ReadMacro reads a named definition and registers it by name. On success, Read and
 * ReadData leave the reader on the token after the item. Write emits a reference for a named
 * vector and the data for an unnamed one.
 */
#include "voice_building/hmm/odran/mmi/mmi_mean.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "engine/common/core/logger.h"
#include "voice_building/hmm/odran/mmi/mmi_model.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {

// What differs between the twins.
struct MeanKind {
  static constexpr int kKeyword = kMean;
  static constexpr char kLetter = 'u';
  // Means are written as stored.
  static double Written(double value) { return value; }
  static MacroRegistry<Mean>* Registry(ModelSet* set) { return &set->means; }
  static void UnsupportedType(const std::string& where) {
    LYRRA_LOG_ERROR("mmi: %s Unsupported mean type", where.c_str());
  }
  static void LengthMissing(const std::string& where) {
    LYRRA_LOG_ERROR("mmi: %s Mean vector length missing", where.c_str());
  }
  static void ElementMissing(const std::string& where) {
    LYRRA_LOG_ERROR("mmi: %s Missing mean element", where.c_str());
  }
  static void BodyTokenMissing(const std::string& where) {
    LYRRA_LOG_ERROR("mmi: %s mean: Failed to read next token", where.c_str());
  }
  static void NameMissing(const std::string& where) {
    LYRRA_LOG_ERROR("mmi: %s Mean macro name is missing", where.c_str());
  }
  static void UnknownName(const std::string& where, const std::string& name) {
    LYRRA_LOG_ERROR("mmi: %s Unknown mean macro name \"%s\"", where.c_str(),
                    name.c_str());
  }
  static void InvalidData() { LYRRA_LOG_ERROR("mmi: Invalid mean data"); }
  static void MissingData() { LYRRA_LOG_ERROR("mmi: Missing mean data"); }
};

struct VarianceKind {
  static constexpr int kKeyword = kVariance;
  static constexpr char kLetter = 'v';
  static double Written(double value) {
    // Variances are written as reciprocals, clamped first to [1e-30, 1e30]: 4 writes 0.25, and 0
    // writes 1e30 rather than infinity.
    return 1.0 / std::min(1e30, std::max(1e-30, value));
  }
  static MacroRegistry<Variance>* Registry(ModelSet* set) {
    return &set->variances;
  }
  static void UnsupportedType(const std::string& where) {
    LYRRA_LOG_ERROR("mmi: %s Unsupported variance type", where.c_str());
  }
  static void LengthMissing(const std::string& where) {
    LYRRA_LOG_ERROR("mmi: %s Variance vector length missing", where.c_str());
  }
  static void ElementMissing(const std::string& where) {
    LYRRA_LOG_ERROR("mmi: %s Missing variance element", where.c_str());
  }
  static void BodyTokenMissing(const std::string& where) {
    LYRRA_LOG_ERROR("mmi: %s variance: Failed to read next token",
                    where.c_str());
  }
  static void NameMissing(const std::string& where) {
    LYRRA_LOG_ERROR("mmi: %s Variance macro name is missing", where.c_str());
  }
  static void UnknownName(const std::string& where, const std::string& name) {
    LYRRA_LOG_ERROR("mmi: %s Unknown variance macro name \"%s\"",
                    where.c_str(), name.c_str());
  }
  static void InvalidData() { LYRRA_LOG_ERROR("mmi: Invalid variance data"); }
  static void MissingData() { LYRRA_LOG_ERROR("mmi: Missing variance data"); }
};

template <typename Kind>
VectorMacro<Kind>* VectorMacro<Kind>::ReadData(Registry* /*registry*/,
                                               Reader* reader) {
  // The reader must already stand on the kind's keyword token.
  if (!reader->CurrentToken().Is(Kind::kKeyword)) {
    Kind::UnsupportedType(reader->Where());
    return nullptr;
  }
  int16_t length;
  if (!reader->ReadShort(&length)) {
    Kind::LengthMissing(reader->Where());
    return nullptr;
  }
  // Held in a unique_ptr, so every early return frees the partly read vector.
  auto vector = std::make_unique<VectorMacro>();
  vector->values.assign(static_cast<uint16_t>(length), 0.0);
  for (double& value : vector->values) {
    // Elements are read at float precision and widened to double.
    float f;
    if (!reader->ReadFloat(&f)) {
      Kind::ElementMissing(reader->Where());
      return nullptr;
    }
    value = f;
  }
  if (!reader->ReadNextToken()) {
    LYRRA_LOG_ERROR("mmi: %s Failed to read next token",
                    reader->Where().c_str());
    return nullptr;
  }
  // The caller takes ownership; the name is not set here.
  return vector.release();
}

template <typename Kind>
VectorMacro<Kind>* VectorMacro<Kind>::Read(Registry* registry,
                                           Reader* reader) {
  // The token is copied because the reads below move the reader on.
  const Token token = reader->CurrentToken();
  // A macro reference of another kind's letter is neither a reference of this kind nor the
  // keyword, so it ends in MissingData.
  if (token.IsMacro() && token.macro_letter == Kind::kLetter) {
    std::string name;
    if (!reader->ReadString(&name, kDelimiters)) {
      Kind::NameMissing(reader->Where());
      return nullptr;
    }
    // The reference resolves to the registry's item, which stays owned by the registry.
    VectorMacro* known = registry->Find(name);
    if (known == nullptr) {
      Kind::UnknownName(reader->Where(), name);
      return nullptr;
    }
    if (!reader->ReadNextToken()) {
      LYRRA_LOG_ERROR("mmi: %s Failed to read next token",
                      reader->Where().c_str());
      return nullptr;
    }
    return known;
  }
  if (token.Is(Kind::kKeyword)) {
    VectorMacro* vector = ReadData(registry, reader);
    if (vector == nullptr) {
      // ReadData has already logged the specific error; this adds a general line.
      Kind::InvalidData();
      return nullptr;
    }
    // An inline vector is unnamed, so Write emits its data rather than a reference, and the
    // registry takes it by slot with use count 1.
    vector->name.clear();
    registry->Add(vector, false);
    return vector;
  }
  Kind::MissingData();
  return nullptr;
}

template <typename Kind>
bool VectorMacro<Kind>::ReadMacro(Registry* registry, const std::string& name,
                                  Reader* reader) {
  // Moves onto the body's first token, which ReadData requires to be the kind's keyword.
  if (!reader->ReadNextToken()) {
    Kind::BodyTokenMissing(reader->Where());
    return false;
  }
  VectorMacro* vector = ReadData(registry, reader);
  if (vector == nullptr) return false;
  vector->name = name;
  // Either branch returns true, so a definition with an empty name is read and then dropped.
  if (name.empty()) {
    delete vector;  // the registry refuses unnamed definitions
  } else {
    // A known name puts this vector in the earlier one's slot; Add's false result is not treated
    // as a failure.
    registry->Add(vector, true);
  }
  return true;
}

template <typename Kind>
bool VectorMacro<Kind>::Write(Writer* writer) const {
  // A named vector is written as a reference only, so its data is written by calling WriteData
  // directly.
  return name.empty() ? WriteData(writer) : WriteMacroRef(writer);
}

template <typename Kind>
bool VectorMacro<Kind>::WriteData(Writer* writer) const {
  // The count travels as a signed 16-bit value.
  if (values.size() > static_cast<size_t>(std::numeric_limits<int16_t>::max())) {
    LYRRA_LOG_ERROR("mmi: vector of %zu values is too long to write",
                    values.size());
    return false;
  }
  const int16_t n = static_cast<int16_t>(values.size());
  if (!writer->WriteToken(Token(Kind::kKeyword)) || !writer->WriteShort(n) ||
      !writer->EndLine()) {
    return false;
  }
  // An empty vector writes the keyword line alone, with no empty data line.
  if (n <= 0) return true;
  for (double value : values) {
    // Values are narrowed to float after the kind's transform, so variances go out as reciprocals.
    if (!writer->WriteFloat(static_cast<float>(Kind::Written(value)))) {
      return false;
    }
  }
  return writer->EndLine();
}

template <typename Kind>
bool VectorMacro<Kind>::WriteMacroRef(Writer* writer) const {
  // A reference is the macro token with the kind's letter, followed by the name in double quotes.
  return writer->WriteToken(Token(kMacro, Kind::kLetter)) &&
         writer->WriteString("\"" + name + "\"") && writer->EndLine();
}

template <typename Kind>
VectorMacro<Kind>* VectorMacro<Kind>::CloneInto(ModelSet* target) const {
  Registry* registry = Kind::Registry(target);
  if (!name.empty()) {
    VectorMacro* known = registry->Find(name);
    // A named vector already in the target is shared rather than copied, so items that shared a
    // macro still share it after cloning.
    if (known != nullptr) return known;
  }
  auto copy = std::make_unique<VectorMacro>();
  copy->name = name;
  copy->values = values;
  // A named copy gets a new slot and name entry, because Find missed; an unnamed copy gets a slot
  // and use count 1. The registry owns the copy once the unique_ptr releases it.
  registry->Add(copy.get(), !name.empty());
  return copy.release();
}

// The member templates are defined only in this file, so these two kinds are the only
// instantiations that link.
template class VectorMacro<MeanKind>;
template class VectorMacro<VarianceKind>;

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
