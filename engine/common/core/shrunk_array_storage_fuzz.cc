// Loads a ShrunkArrayStorage record and, when its words are valid for the
// number of values the file gives, reads every value in every way.
//
// File: the number of values (uint16), then the record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/shrunk_array_storage.h"
#include "engine/common/core/testing/fuzz_target.h"
#include "util/bits/shrunk_array.h"

namespace speech {
namespace lyrra {
namespace {

// A seed holds the value count as uint16, then the record built from the values at the given
// complexity. Every seed array has at most 700 values, so the count fits.
std::string SavedArray(const std::vector<uint64_t>& values, int complexity) {
  ShrunkArrayStorage storage;
  std::vector<uint64_t> words;
  ShrunkArray::Build(values.data(), values.size(), complexity,
                     storage.mutable_decode_key(), &words);
  storage.SetWords(words);
  const uint16_t count = values.size();
  return SavedSeed([&](FileResource* file) {
    return file->Write(&count, 2, 1) == 1 && storage.Save(file);
  });
}

std::vector<std::string> MakeSeeds() {
  // small has few distinct values, repeated is mostly 5, wide lies near the top of 64 bits, and
  // blocks alternates runs.
  std::vector<uint64_t> small, repeated, wide, blocks;
  for (uint64_t i = 0; i < 40; ++i) small.push_back(i % 7);
  for (uint64_t i = 0; i < 300; ++i) repeated.push_back(i % 3 == 0 ? i : 5);
  for (uint64_t i = 0; i < 20; ++i) wide.push_back(~uint64_t{0} - i * 977);
  // Runs of small and large values: blocks with differing profiles.
  for (uint64_t i = 0; i < 700; ++i) {
    // i / 64 switches every 64 values between 0..3 and large values from 100000 upward.
    blocks.push_back((i / 64) % 2 == 0 ? i % 4 : 100000 + i * i);
  }
  // The empty array is saved once, at complexity 1.
  std::vector<std::string> files = {SavedArray({}, 1)};
  for (int complexity = 1; complexity <= 3; ++complexity) {
    for (const auto* values : {&small, &repeated, &wide, &blocks}) {
      files.push_back(SavedArray(*values, complexity));
    }
  }
  return ForBothResourceKinds(files);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  // A null resource means the input gave none, and it is skipped.
  std::unique_ptr<FileResource> file = ResourceForFuzzInput(data, size);
  if (file == nullptr) return 0;
  uint16_t count = 0;
  // The count precedes the record, as the seeds write it.
  if (ReadValues16(file.get(), &count, 1, false) != 1) return 0;
  ShrunkArrayStorage storage;
  if (!storage.Load(file.get())) return 0;
  std::string error;
  // Load checked the key against the words alone. This call also checks them against the count
  // from the input, and only then are values read.
  if (!ShrunkArray::IsValid(storage.words(), storage.word_count(),
                            storage.decode_key(), count, &error)) {
    return 0;
  }
  // Both readers decode the same words and must agree value by value.
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  std::unique_ptr<ShrunkArray::UnalignedLittleEndianReader> unaligned(
      ShrunkArray::NewUnalignedLittleEndianReader());
  reader->Init(storage.words(), storage.decode_key());
  // Knowing the count, the second reader decodes ahead.
  unaligned->Init(storage.words(), storage.decode_key(), count);
  std::vector<uint64_t> run(count);
  // GetRange decodes all count values at once into run.
  unaligned->GetRange(0, count, run.data());
  for (size_t i = 0; i < count; ++i) {
    const uint64_t value = reader->GetConst(i);
    if (reader->Get(i) != value || unaligned->GetConst(i) != value ||
        unaligned->Get(i) != value || run[i] != value) {
      // Any disagreement between Get, GetConst, the unaligned reader and the range aborts, so the
      // fuzzer reports it.
      abort();
    }
  }
  return 0;
}
