// Reads label-reachability data of any of its three stored widths (the
// input's first byte picks it), and uses what loads: writes it again and
// asks every set for a few labels.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fst/fst.h>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/grammar_utilities/compact_label_reachable_data.h"

namespace speech {
namespace lyrra {
namespace {

template <class T>
using Data = fst::grm_utils::internal::CompactLabelReachableData<int, T>;

// Builds a small stored stream of width T to seed the fuzzer: three map entries and three sets,
// led by the byte that selects T.
template <class T>
std::string Saved(char width, bool keep_relabel_data) {
  Data<T> data(true, keep_relabel_data);
  (*data.MutableLabel2Index())[1000] = 1;
  (*data.MutableLabel2Index())[2000] = 2;
  (*data.MutableLabel2Index())[fst::kNoLabel] = 3;
  for (int s = 0; s < 3; ++s) {
    data.MutableIntervalSets()->emplace_back();
    auto& intervals = *data.MutableIntervalSets()->back().MutableIntervals();
    // Set s gets s intervals, [1,2), [3,4) and so on, so every count and bound fits even uint8.
    for (int i = 0; i < s; ++i) intervals.emplace_back(1 + 2 * i, 2 + 2 * i);
  }
  std::ostringstream strm;
  if (!data.Write(strm, fst::FstWriteOptions())) abort();
  return width + strm.str();
}

// Seeds cover each width with the map and uint8 without it; the leading 0, 1 and 2 match data[0] %
// 3 below.
std::vector<std::string> MakeSeeds() {
  return {Saved<uint8_t>(0, true), Saved<uint16_t>(1, true),
          Saved<uint32_t>(2, true), Saved<uint8_t>(0, false)};
}

template <class T>
void ReadAndUse(std::istream& strm) {
  // Read returns null for any stream it rejects.
  std::unique_ptr<Data<T>> data(Data<T>::Read(strm, fst::FstReadOptions()));
  if (data == nullptr) return;
  std::ostringstream out;
  // Writing back runs FitsAlphaType and the narrowing writes on read data; the result is ignored.
  data->Write(out, fst::FstWriteOptions());
  const int final_label = data->FinalLabel();
  for (int s = 0; s < data->NumIntervalSets(); ++s) {
    const auto& set = data->GetIntervalSet(s);
    // Membership queries touch every set, including the final label index that Read resolved.
    for (const int label : {0, 1, 2, final_label}) set.Member(label);
  }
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
  // An empty input has no width byte, so it is skipped.
  if (size == 0) return 0;
  std::istringstream strm(
      std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  // The first byte picks the width; the remaining bytes are the stored form.
  switch (data[0] % 3) {
    case 0: ReadAndUse<uint8_t>(strm); break;
    case 1: ReadAndUse<uint16_t>(strm); break;
    default: ReadAndUse<uint32_t>(strm); break;
  }
  return 0;
}
