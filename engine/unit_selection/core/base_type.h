// BaseType: one kind of unit of a unit-selection voice (a phone or a
// diphone such as "a-t"), listing the ids of its models.
//
// FlexibleBaseType is the build-time form of the tagged text voice file,
// with named acoustic characterisations; FastBaseType views a compact
// voice's fixed-size base-type record, whose 16-byte head is
// BaseTypeRecordHead and whose set-specific statistics follow it.
//
// Names hold at most 8 characters: a longer one is cut, and one of exactly
// 8 fills the field without a terminator.

#ifndef ENGINE_UNIT_SELECTION_CORE_BASE_TYPE_H_
#define ENGINE_UNIT_SELECTION_CORE_BASE_TYPE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "engine/unit_selection/core/acoustic_characterisation.h"

namespace speech {
namespace lyrra {

constexpr int kBaseTypeNameBytes = 8;

class BaseType {
 public:
  BaseType() = default;
  BaseType(const BaseType&) = delete;
  BaseType& operator=(const BaseType&) = delete;
  virtual ~BaseType() = default;

  virtual std::string GetName() const = 0;
  // Keeps the first 8 characters, NUL-padded.
  virtual void SetName(const char* name) = 0;
  virtual int32_t GetMetaModel() const = 0;
  virtual void SetMetaModel(int32_t meta_model) = 0;
  virtual int32_t GetId() const = 0;
  virtual void SetId(int32_t id) = 0;
  // The characterisation of that name, or null.
  virtual AcousticCharacterisation* GetCharacterisation(
      const std::string& name) const = 0;

  // Model ids in the order they were added.
  const std::vector<int32_t>& models() const { return models_; }
  std::vector<int32_t>& models() { return models_; }

 private:
  std::vector<int32_t> models_;
};

// The head of every compact base-type record, stored as is.
struct BaseTypeRecordHead {
  char name[kBaseTypeNameBytes];
  int32_t meta_model;
  int32_t id;
};
static_assert(sizeof(BaseTypeRecordHead) == 16, "the head is 16 bytes");

class FastBaseType : public BaseType {
 public:
  // Detached; every operation but Attach needs a record attached.
  FastBaseType() = default;

  // Views `record`, which the voice owns and which must outlive this.
  void Attach(BaseTypeRecordHead* record) { record_ = record; }

  std::string GetName() const override;
  void SetName(const char* name) override;
  int32_t GetMetaModel() const override { return record_->meta_model; }
  void SetMetaModel(int32_t meta_model) override {
    record_->meta_model = meta_model;
  }
  int32_t GetId() const override { return record_->id; }
  void SetId(int32_t id) override { record_->id = id; }
  // Compact records keep no characterisations: always null.
  AcousticCharacterisation* GetCharacterisation(
      const std::string& name) const override;

  // Copies id, meta-model and name of `source` into the record; the sets
  // also copy their statistics.
  virtual void CopyFrom(const BaseType& source);

 private:
  BaseTypeRecordHead* record_ = nullptr;
};

class FlexibleBaseType : public BaseType {
 public:
  typedef std::unordered_map<std::string,
                             std::unique_ptr<AcousticCharacterisation>>
      CharacterisationMap;

  // Id and meta-model -1, an empty name.
  FlexibleBaseType() = default;

  std::string GetName() const override;
  void SetName(const char* name) override;
  int32_t GetMetaModel() const override { return meta_model_; }
  void SetMetaModel(int32_t meta_model) override { meta_model_ = meta_model; }
  int32_t GetId() const override { return id_; }
  void SetId(int32_t id) override { id_ = id; }
  AcousticCharacterisation* GetCharacterisation(
      const std::string& name) const override;

  const CharacterisationMap& characterisations() const {
    return characterisations_;
  }
  CharacterisationMap& characterisations() { return characterisations_; }

  // Writes the base type's record of the text voice file:
  //   <BASETYPE>
  //     <ID> id
  //     <NAME> name
  //     <METAMODEL> meta-model
  //     <MODELS>
  //      id id ...
  //     <END_MODELS>
  //         <CHARACTERISATION> NameWithCount
  //    ValueToString
  //   <END_BASETYPE>
  // with one characterisation block per entry, in the map's order.
  void Save(FileResource* file) const;

 private:
  CharacterisationMap characterisations_;
  char name_[kBaseTypeNameBytes] = {};
  int32_t meta_model_ = -1;
  int32_t id_ = -1;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_CORE_BASE_TYPE_H_
