/*
 * Implements the two base-type forms over 8-byte name fields. Both forms read and write names
 * through the same pair of helpers. FastBaseType works on the voice's record in place, while
 * FlexibleBaseType holds its own fields, its characterisation map and the writer of its text
 * record.
 */
#include "engine/unit_selection/core/base_type.h"

namespace speech {
namespace lyrra {
namespace {

// Counts up to the first NUL but never past 8 bytes, because a name of exactly 8 has no
// terminator.
std::string NameOfField(const char (&field)[kBaseTypeNameBytes]) {
  int length = 0;
  while (length < kBaseTypeNameBytes && field[length] != '\0') ++length;
  return std::string(field, length);
}

void SetNameField(const char* name, char (&field)[kBaseTypeNameBytes]) {
  int i = 0;
  // Copies at most 8 characters and pads the rest with NUL. No byte of an earlier, longer name
  // survives, and nothing is written past the field.
  for (; i < kBaseTypeNameBytes && name[i] != '\0'; ++i) field[i] = name[i];
  for (; i < kBaseTypeNameBytes; ++i) field[i] = '\0';
}

}  // namespace

std::string FastBaseType::GetName() const { return NameOfField(record_->name); }

void FastBaseType::SetName(const char* name) {
  SetNameField(name, record_->name);
}

AcousticCharacterisation* FastBaseType::GetCharacterisation(
    const std::string&) const {
  return nullptr;
}

// Goes through the virtual getters, so any BaseType can be the source. The name passes through
// GetName and is therefore already cut to 8.
void FastBaseType::CopyFrom(const BaseType& source) {
  SetId(source.GetId());
  SetMetaModel(source.GetMetaModel());
  SetName(source.GetName().c_str());
}

std::string FlexibleBaseType::GetName() const { return NameOfField(name_); }

void FlexibleBaseType::SetName(const char* name) { SetNameField(name, name_); }

AcousticCharacterisation* FlexibleBaseType::GetCharacterisation(
    const std::string& name) const {
  const auto entry = characterisations_.find(name);
  return entry == characterisations_.end() ? nullptr : entry->second.get();
}

void FlexibleBaseType::Save(FileResource* file) const {
  file->Printf("<BASETYPE>\n");
  file->Printf("  <ID> %d\n", GetId());
  file->Printf("  <NAME> %s\n", GetName().c_str());
  file->Printf("  <METAMODEL> %d\n", GetMetaModel());
  file->Printf("  <MODELS>\n    ");
  // Each id is written after a blank that follows the four-blank indent. {7, 9} gives "     7 9",
  // and no models gives a line holding only the indent.
  for (int32_t model : models()) file->Printf(" %d", model);
  file->Printf("\n  <END_MODELS>\n");
  // The map is unordered, so with several characterisations the order of the blocks is not fixed.
  for (const auto& entry : characterisations_) {
    file->Printf("      <CHARACTERISATION>");
    file->Printf(" %s\n", entry.second->NameWithCount(entry.first).c_str());
    file->Printf(" %s\n", entry.second->ValueToString().c_str());
  }
  file->Printf("<END_BASETYPE>\n");
}

}  // namespace lyrra
}  // namespace speech
