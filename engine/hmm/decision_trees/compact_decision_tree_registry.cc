/*
 * Builds, writes and reads the compact trees of every stream together with the shared question
 * table they reference. Compile turns each regular tree into a compact one and checks it against
 * its source. Save writes a 4-byte encoding size, the question block, then for each stream its id,
 * tree count and tree records, padded to 4 bytes. Load either uses the encoding in place in a
 * memory resource or copies it into an owned buffer. LoadEncoding then parses it, validating every
 * tree against the question count; the loaded table and trees point into that encoding.
 */
#include "engine/hmm/decision_trees/compact_decision_tree_registry.h"

#include <cstring>

#include "engine/common/core/logger.h"
#include "engine/common/core/memory_file_resource_impl.h"
#include "engine/common/core/simple_file_resource.h"
#include "engine/hmm/core/voice_file_sections.h"

namespace speech {
namespace lyrra {
namespace hmm {

bool CompactDecisionTreeRegistry::Compile(
    const RegularDecisionTreeRegistry& regular) {
  LYRRA_LOG_INFO("[hmm decision tree] Compiling compact decision trees ...");
  // The question table comes first because each tree stores question ids assigned by its registry.
  question_registry_ = CompactDecisionTreeQuestions::Compile(&questions_, regular);
  if (question_registry_ == nullptr) {
    LYRRA_LOG_ERROR("Failed to compile questions!");
    return false;
  }
  int count = 0;
  for (const auto& entry : regular) {
    const auto& trees = entry.second->trees();
    auto set = std::make_unique<CompactDecisionTreeSet>(trees.size());
    CompactDecisionTreeSet* compact = set.get();
    (*this)[entry.first] = std::move(set);
    for (size_t s = 0; s < trees.size(); ++s) {
      bool ok = compact->trees()[s].Build(*trees[s], *question_registry_);
      if (!ok) {
        LYRRA_LOG_ERROR("Failed to compile tree for state %d of stream %d",
                        static_cast<int>(s), entry.first);
      } else if (!ValidateCompactTree(*trees[s], compact->trees()[s],
                                      *question_registry_)) {
        LYRRA_LOG_ERROR(
            "Failed to validate compiled tree for state %d of stream %d",
            static_cast<int>(s), entry.first);
        ok = false;
      }
      if (!ok) {
        // The table points into the registry's lists: drop both.
        clear();
        // questions_ is cleared before the registry is released, since its list pointers point
        // into that registry.
        questions_.Clear();
        question_registry_.reset();
        return false;
      }
      ++count;
    }
  }
  LYRRA_LOG_INFO("[hmm decision tree] Compiled %d trees.", count);
  return true;
}

uint32_t CompactDecisionTreeRegistry::EncodingSize() const {
  // Counts the encoding after the size field: the question block, 1 byte for the stream count,
  // then 3 bytes per stream (uint8 id and uint16 tree count) plus each tree's record; padding is
  // excluded. Example: a 14-byte block and one stream with one 36-byte tree give 14 + 1 + 3 + 36 =
  // 54.
  uint32_t size = questions_.SerializedSize() + 1;
  for (const auto& entry : *this) {
    size += 3;
    for (const CompactDecisionTree& tree : entry.second->trees()) {
      size += tree.SerializedSize();
    }
  }
  return size;
}

bool CompactDecisionTreeRegistry::Save(FileResource* resource,
                                       const std::vector<ModelType>&) const {
  const uint32_t size = EncodingSize();
  LYRRA_LOG_INFO("[hmm decision tree] Encoding in %d bytes ...",
                 static_cast<int>(size));
  // The size field lets Load find the encoding's end before parsing, and LoadEncoding compares it
  // with the bytes it reads.
  if (resource->Write(&size, 4, 1) != 1 || !questions_.Save(resource)) {
    return false;
  }
  // Stream ids and counts are narrowed to the one- and two-byte fields LoadEncoding reads back.
  const uint8_t streams = static_cast<uint8_t>(this->size());
  if (resource->Write(&streams, 1, 1) != 1) return false;
  for (const auto& entry : *this) {
    const uint8_t id = static_cast<uint8_t>(entry.first);
    const uint16_t trees = static_cast<uint16_t>(entry.second->trees().size());
    if (resource->Write(&id, 1, 1) != 1 || resource->Write(&trees, 2, 1) != 1) {
      return false;
    }
    for (const CompactDecisionTree& tree : entry.second->trees()) {
      if (!tree.Save(resource)) return false;
    }
  }
  static const char kZeros[4] = {0, 0, 0, 0};
  // Pads so that size plus padding is a multiple of 4; the copying Load skips the same amount.
  const uint32_t padding = PaddingTo4(size);
  return padding == 0 || resource->Write(kZeros, 1, padding) == padding;
}

bool CompactDecisionTreeRegistry::Load(FileResource* resource,
                                       const std::vector<ModelType>&) {
  if (ReadValues32(resource, &encoding_size_, 1, false) != 1) {
    LYRRA_LOG_ERROR("Failed to read encoding size");
    return false;
  }
  // In a memory resource, encoding_ is the byte after the size field, and the questions and trees
  // point straight into the resource.
  if (resource->IsMemoryResource()) {
    own_encoding_.reset();
    encoding_ = resource->Data();
    return LoadEncoding(resource);
  }
  // A size beyond the data must not become an allocation.
  const int64_t left = resource->Size() - resource->Tell();
  if (left < encoding_size_) {
    LYRRA_LOG_ERROR("Failed to read encoding buffer");
    return false;
  }
  // The owned copy keeps the loaded questions and trees valid after the file resource is gone.
  own_encoding_.reset(new char[static_cast<size_t>(encoding_size_) + 1]);
  encoding_ = own_encoding_.get();
  if (resource->Read(own_encoding_.get(), 1, encoding_size_) !=
      encoding_size_) {
    LYRRA_LOG_ERROR("Failed to read encoding buffer");
    return false;
  }
  // The source's padding is skipped here, because the copy holds only encoding_size_ bytes.
  AlignResourceTo4(resource, encoding_size_);
  MemoryFileResourceImpl<SimpleFileResource> buffer(encoding_, encoding_size_);
  return LoadEncoding(&buffer);
}

bool CompactDecisionTreeRegistry::LoadEncoding(FileResource* resource) {
  // start lets the bytes consumed be compared with the stored size at the end.
  const int64_t start = resource->Tell();
  if (!questions_.LoadMapped(resource)) {
    LYRRA_LOG_ERROR("Failed to load memory mapped questions");
    return false;
  }
  uint8_t streams = 0;
  if (ReadValues8(resource, &streams, 1, false) != 1) {
    LYRRA_LOG_ERROR("Failed to read number of streams");
    return false;
  }
  for (int s = 0; s < streams; ++s) {
    uint8_t id = 0;
    if (ReadValues8(resource, &id, 1, false) != 1) {
      LYRRA_LOG_ERROR("Failed to read stream ID");
      return false;
    }
    uint16_t trees = 0;
    if (ReadValues16(resource, &trees, 1, false) != 1) {
      LYRRA_LOG_ERROR("Failed to read number of trees");
      return false;
    }
    // Each record takes at least 18 bytes: no count asks for more trees
    // than the data can hold.
    if (resource->Size() - resource->Tell() < 18 * static_cast<int64_t>(trees)) {
      LYRRA_LOG_ERROR("Failed to read tree");
      return false;
    }
    // Stream ids above kLf0 are refused before any tree is read.
    if (id > kLf0) {
      LYRRA_LOG_ERROR("Unknown stream ID %d", id);
      return false;
    }
    auto set = std::make_unique<CompactDecisionTreeSet>(trees);
    for (CompactDecisionTree& tree : set->trees()) {
      if (!tree.Load(resource)) {
        LYRRA_LOG_ERROR("Failed to read tree");
        return false;
      }
      // Validating against the loaded question count is what lets Evaluate and Answer run without
      // bounds checks later.
      if (!tree.Validate(questions_.question_count())) return false;
    }
    emplace(static_cast<ModelType>(id), std::move(set));
  }
  const int64_t consumed = resource->Tell() - start;
  // Any difference between the size field and the parsed contents fails the load, even when every
  // part parsed.
  if (consumed != encoding_size_) {
    LYRRA_LOG_ERROR("[hmm decision tree] Integrity check failed: Encoding "
                    "size is %d bytes, but read %d bytes.",
                    static_cast<int>(encoding_size_), static_cast<int>(consumed));
    return false;
  }
  // The copy of a stdio encoding holds no padding to skip.
  if (resource->Size() - resource->Tell() >= PaddingTo4(consumed)) {
    AlignResourceTo4(resource, consumed);
  }
  return true;
}

bool CompactDecisionTreeRegistry::LoadFile(const std::string& path) {
  SimpleFileResource resource;
  if (!resource.Open(path, false, nullptr)) {
    LYRRA_LOG_ERROR("Failed to open \"%s\" for reading", path.c_str());
    return false;
  }
  // A file resource is not a memory resource, so Load takes the copying path.
  return Load(&resource, {});
}

bool CompactDecisionTreeRegistry::Equals(
    const CompactDecisionTreeRegistry& other) const {
  // Only the raw encodings are compared. With size 0 no bytes are read, so two registries that
  // never loaded an encoding compare equal.
  return encoding_size_ == other.encoding_size_ &&
         (encoding_size_ == 0 ||
          std::memcmp(encoding_, other.encoding_, encoding_size_) == 0);
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
