// The ShrunkArray builder: one Writer per ShrunkArray::Build call. It
// analyses the values, prices a fixed set of candidate layouts in bits,
// keeps the cheapest (the earlier one on equal cost) and writes it.
// Private to util/bits; ShrunkArray::Build is the interface.

#ifndef UTIL_BITS_SHRUNK_ARRAY_WRITER_H_
#define UTIL_BITS_SHRUNK_ARRAY_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace shrunk_array_internal {

// Bit positions in the stored form are 51 bits wide.
constexpr uint64_t kOffsetMax = (uint64_t{1} << 51) - 1;
// The most bits quarters 1 and 2 of a block can take: 64 values of 64 bits.
constexpr int64_t kHalfBlockSizeMax = 4096;
constexpr int kProfileBits = 2;
constexpr int64_t kint64max = INT64_MAX;
constexpr int64_t kint64one = 1;

// Bit length of v: 0 for 0, else the index of its highest set bit plus 1.
inline int BitLength(uint64_t v) {
  return v == 0 ? 0 : 64 - __builtin_clzll(v);
}

template <typename T>
class Writer {
 public:
  // Widths 0..64 index the histograms.
  static constexpr int kWidths = 65;

  // A cost in bits and the split width that achieves it.
  struct SplitCost {
    int64_t cost;
    int width;
  };

  Writer(const T* values, int64_t positions, int complexity, uint64_t* key,
         std::vector<uint64_t>* out);
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // The whole build: analysis, search, writing, key.
  void Build();

  // Appends the low width bits of data to the output.
  void WriteBits(uint64_t data, int width);

  // Splits n values, whose widths hist counts from width_min_ to width_max_,
  // into four groups of (nearly) equal count, smallest widths first, each as
  // wide as its widest value (at least 1 bit); fills widths and returns the
  // total bits.
  int64_t QuartileWidthCost(int64_t n, const int64_t* hist, int* widths) const;

  // Fills rows 0 to 2 of the width-split table: cost(p, w) is the least
  // number of bits for all values of width at most w (counted in hist) coded
  // in at most p + 1 width groups, the top group w bits wide.
  void FillSplitTable(const int64_t* hist);

  // The cheapest way to add a group of width w on top of row p; on equal
  // cost the larger split width wins.
  SplitCost BestSplitCost(int p, int w) const;

 private:
  friend class WriterPeer;

  struct ValueFreq {
    T value;
    int64_t freq;
  };

  // About the k most frequent repeated values.
  struct ValueInfo {
    int64_t positions_covered;
    T value_max_prior;
    int width_max_prior;
    // Row of values_remaining_, or -1 when k has none.
    int values_remaining_rank;
  };

  // What SearchProfiles found for the last r profiles: r main widths and
  // r + 3 lexicon widths (Y of each profile before 3, then S0..S3).
  struct Layout {
    int64_t bits_main;
    int64_t bits_lex;
    int width_main[4];
    int width_lex[7];
  };

  void AnalyzeValues();
  bool SearchProfiles(int profiles_remaining, int width_main_min,
                      int64_t values_covered, int64_t budget, Layout* layout);
  void WriteArray();
  void WriteBlockHeaders();

  // The first direct profile whose range holds v, else the last one.
  int DirectProfile(T v) const;
  // Profile of v while writing: its code's profile, or its direct profile.
  int ProfileOf(T v) const;
  const int64_t* RemainingRow(int rank) const {
    return &values_remaining_[static_cast<size_t>(rank) * kWidths];
  }

  const T* values_;
  const int64_t positions_;
  const int complexity_;
  uint64_t* const key_;
  std::vector<uint64_t>* const out_;
  int64_t positions_padded_ = 0;
  int width_min_ = 0;
  int width_max_ = 0;
  int widths_ = 0;
  int64_t values_distinct_ = 0;
  int64_t distinct_by_width_[kWidths] = {};
  int64_t positions_by_width_[kWidths] = {};
  std::unordered_map<T, int64_t> value_freq_;
  int64_t values_repeated_ = 0;
  int64_t singles_by_width_[kWidths] = {};
  std::vector<ValueFreq> freqs_;
  std::vector<ValueInfo> infos_;
  // Rows of kWidths counts: row(k)[w] is the number of repeated values
  // outside the k most frequent with bit length w.
  std::vector<int64_t> values_remaining_;
  int64_t best_bits_header_ = 0;
  int64_t best_bits_main_ = 0;
  int64_t best_bits_lex_ = 0;
  // X0..X3.
  int best_width_main_[4] = {-1, -1, -1, -1};
  // Y0, Y1, Y2, then S0..S3; -1 = no lexicon.
  int best_width_lex_[7] = {-1, -1, -1, -1, -1, -1, -1};
  SplitCost split_table_[3][kWidths] = {};
  // The histogram the split table was last filled from.
  const int64_t* split_hist_ = nullptr;
  uint64_t offset_base_ = 0;
  int bits_buffered_ = 0;
  uint64_t bit_buffer_ = 0;
  int direct_begin_ = 0;
  int direct_end_ = 0;
  int direct_last_ = 0;
  uint64_t direct_max_[4] = {0, 0, 0, 0};
  // Value -> (index in its lexicon) << 2 | profile.
  std::unordered_map<T, uint64_t> value_code_;
};

}  // namespace shrunk_array_internal

#endif  // UTIL_BITS_SHRUNK_ARRAY_WRITER_H_
