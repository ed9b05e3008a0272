/*
 * Packs an array of unsigned integers into 64-bit words appended to a vector, plus a two-word key
 * that describes the layout. Writer::Build first gathers value frequencies and per-width counts.
 * It then costs layouts of up to four profiles, each either a lexicon of frequent values addressed
 * by index or direct values of bounded width, and keeps the cheapest in the best_* fields.
 * WriteArray then emits the lexicons back to front, optional block headers of 2-bit profile tags
 * and offsets, and one field per position, all through the bit buffer of WriteBits. The complexity
 * argument (1 to 3) limits which layouts are costed, and the key packs the chosen widths, the bit
 * offset where the lexicons end and a block-mode flag.
 */
#include "util/bits/shrunk_array_writer.h"

#include <algorithm>

#include "base/logging.h"
#include "util/bits/shrunk_array.h"

namespace shrunk_array_internal {

namespace {

// The largest value a field of width bits holds.
uint64_t FieldMax(int width) {
  // Width 64 is handled separately because shifting a 64-bit one by 64 is undefined; e.g. width 3
  // gives 7 and width 0 gives 0.
  return width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
}

// Key fields store an absent width (-1) as 0.
uint64_t KeyField(int width) { return width < 0 ? 0 : width; }

}  // namespace

// Only stores the inputs: key must point at two words, which Build overwrites, and out receives
// words appended after its existing contents.
template <typename T>
Writer<T>::Writer(const T* values, int64_t positions, int complexity,
                  uint64_t* key, std::vector<uint64_t>* out)
    : values_(values),
      positions_(positions),
      complexity_(complexity),
      key_(key),
      out_(out) {
  // Complexity 1 keeps the flat layout; 2 also costs one whole-array lexicon and direct block
  // layouts; 3 adds block layouts that mix lexicons and direct profiles.
  CHECK_GE(complexity_, 1);
  CHECK_LE(complexity_, 3);
}

// Appends the low width bits of data to the stream, least significant first, and pushes each word
// as soon as 64 bits have gathered; the caller flushes any final partial word.
template <typename T>
void Writer<T>::WriteBits(uint64_t data, int width) {
  CHECK_GE(width, 0);
  CHECK_LE(width, 64);
  if (width < 64) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
    // A shift by 64 would be undefined, so full-width fields are not checked for stray high bits.
    CHECK_EQ(0, data >> width);
#pragma GCC diagnostic pop
  }
  CHECK_LT(bits_buffered_, 64);
  bit_buffer_ |= data << bits_buffered_;
  bits_buffered_ += width;
  // E.g. with 60 bits buffered and a 10-bit field, the word is pushed holding the field's low 4
  // bits, 6 stay buffered, and the leftover is data >> 1 >> 3, its top 6 bits.
  if (bits_buffered_ >= 64) {
    out_->push_back(bit_buffer_);
    bits_buffered_ -= 64;
    // The bits of data that did not fit; two shifts, as a field that just
    // filled the word would need a shift by 64.
    bit_buffer_ = data >> 1 >> (width - bits_buffered_ - 1);
  }
}

// Costs a lexicon of n values split into four sub-lexicons of (n + 3 - k) / 4 values each,
// narrowest values first, since hist counts values by width; each group takes the widest width it
// reaches, and the result is the sum of group size times width. E.g. n = 5 gives groups of 2, 1,
// 1, 1.
template <typename T>
int64_t Writer<T>::QuartileWidthCost(int64_t n, const int64_t* hist,
                                     int* widths) const {
  int w = width_min_ - 1;
  int64_t total = 0;
  // Values of width at most w not yet given to a group.
  int64_t values_pending = 0;
  for (int k = 0; k < 4; ++k) {
    const int64_t target = (n + 3 - k) / 4;
    while (values_pending < target) {
      ++w;
      values_pending += hist[w];
    }
    // A width of 0 or less is stored as 1, so every entry takes at least one bit.
    widths[k] = w <= 0 ? 1 : w;
    total += target * widths[k];
    values_pending -= target;
  }
  // hist must hold exactly n values from width_min_ up, or these checks fail.
  CHECK_EQ(values_pending, 0);
  CHECK_LE(w, width_max_);
  return total;
}

// Row 0 costs all values of width at most w stored at width w; rows 1 and 2 allow two and three
// width groups, each built from the row before, so rows must be filled in order. The hist pointer
// is kept for BestSplitCost.
template <typename T>
void Writer<T>::FillSplitTable(const int64_t* hist) {
  split_hist_ = hist;
  int64_t count = 0;
  for (int w = width_min_; w <= width_max_; ++w) {
    count += hist[w];
    split_table_[0][w].cost = w * count;
  }
  for (int p = 1; p <= 2; ++p) {
    for (int w = width_min_; w <= width_max_; ++w) {
      split_table_[p][w] = BestSplitCost(p - 1, w);
    }
  }
}

// Finds the cheapest cost for values of width at most w with one group more than row p: the top
// group stores widths v + 1 to w at width w, the rest follow row p up to v. The returned width is
// that v, or w when no split helps. E.g. with 10 values of width 1 and 2 of width 8, p = 0 and w =
// 8 cost 96 unsplit but 16 + 10 = 26 at v = 1.
template <typename T>
typename Writer<T>::SplitCost Writer<T>::BestSplitCost(int p, int w) const {
  CHECK_GE(p, 0);
  CHECK_GE(w, width_min_);
  SplitCost best = {split_table_[p][w].cost, w};
  int64_t top_group_bits = 0;
  for (int v = w - 1; v >= width_min_; --v) {
    top_group_bits += w * split_hist_[v + 1];
    const int64_t candidate = top_group_bits + split_table_[p][v].cost;
    if (candidate < best.cost) best = {candidate, v};
  }
  return best;
}

template <typename T>
void Writer<T>::Build() {
  CHECK_GE(positions_, 0);
  // Empty input writes no words and a zero key.
  if (positions_ == 0) {
    key_[0] = key_[1] = 0;
    return;
  }
  AnalyzeValues();
  // Keeps positions times width, used by the cost estimates below, from overflowing.
  if (width_max_ > 0) {
    CHECK_LE(positions_, kint64max / width_max_)
        << ": ShrunkArray raw input too big";
  }

  // Plain flat layout: every value width_max_ bits wide.
  best_width_main_[3] = width_max_;
  best_bits_main_ = positions_ * width_max_;

  if (complexity_ >= 2) {
    Layout flat;
    // One profile for everything: each position indexes a single lexicon of all distinct values
    // split into four sub-lexicons; it is kept only if cheaper than the flat cost.
    if (SearchProfiles(1, 0, 0, best_bits_main_, &flat)) {
      best_bits_main_ = flat.bits_main;
      best_bits_lex_ = flat.bits_lex;
      best_width_main_[3] = flat.width_main[0];
      // As the lexicon is profile 3, its four sub-lexicon widths go to lexicon slots 3 to 6.
      std::copy(flat.width_lex, flat.width_lex + 4, best_width_lex_ + 3);
    }

    // Block headers cost H bits; a block layout must beat the best flat one
    // by at least 64 bits.
    const int64_t blocks = (positions_ + 127) / 128;
    // Each 128-position block costs one 64-bit offset word plus 2 profile bits per padded
    // position.
    const int64_t header_bits = 64 * blocks + 2 * positions_padded_;
    int64_t budget = best_bits_main_ + best_bits_lex_ - 63 - header_bits;

    FillSplitTable(positions_by_width_);
    // Direct block layout: no lexicons, all values split into four width groups with profile 3 at
    // width_max_; positions_by_width_ counts positions, so the cost is in bits.
    const SplitCost direct = BestSplitCost(2, width_max_);
    if (direct.cost < budget) {
      best_bits_main_ = direct.cost;
      best_bits_lex_ = 0;
      best_bits_header_ = header_bits;
      std::fill(best_width_lex_, best_width_lex_ + 7, -1);
      best_width_main_[3] = width_max_;
      best_width_main_[2] = direct.width;
      // Walks back down the split table to recover the lower group widths.
      best_width_main_[1] = split_table_[2][best_width_main_[2]].width;
      best_width_main_[0] = split_table_[1][best_width_main_[1]].width;
      // Later layouts compete against the direct cost alone, as both pay the same headers.
      budget = direct.cost;
    }
    if (complexity_ == 3) {
      // Here the split table counts only values seen once, because in mixed layouts repeated
      // values always go to lexicons and only single values can be direct.
      FillSplitTable(singles_by_width_);
      Layout layout;
      if (SearchProfiles(4, 0, 0, budget, &layout)) {
        best_bits_main_ = layout.bits_main;
        best_bits_lex_ = layout.bits_lex;
        best_bits_header_ = header_bits;
        std::copy(layout.width_main, layout.width_main + 4, best_width_main_);
        std::copy(layout.width_lex, layout.width_lex + 7, best_width_lex_);
      }
    }
  }

  // Frees the analysis tables before writing; the swap releases their capacity.
  std::vector<ValueInfo>().swap(infos_);
  std::vector<int64_t>().swap(values_remaining_);
  WriteArray();

  // offset_base_ must fit in 51 bits to survive the shift into key_[0].
  CHECK_EQ(offset_base_ << 13 >> 13, offset_base_);
  for (int p = 0; p < 4; ++p) {
    CHECK_GE(best_width_main_[p], -1);
    CHECK_LE(best_width_main_[p], 64);
    CHECK_GE(best_width_lex_[p], -1);
    CHECK_LE(best_width_lex_[p], 64);
  }
  // The last lexicon's sub-lexicon widths 1 to 3 are stored minus one in 6-bit fields, so they
  // must lie in 1 to 64 whenever that lexicon exists.
  for (int j = 4; j < 7; ++j) {
    if (best_width_lex_[3] == -1) {
      CHECK_EQ(best_width_lex_[j], -1);
    } else {
      CHECK_GE(best_width_lex_[j], 1);
      CHECK_LE(best_width_lex_[j], 64);
    }
  }

  const int* x = best_width_main_;
  const int* y = best_width_lex_;
  // key_[0] holds the offset base from bit 13, the last sub-lexicon width minus one in bits 7 to
  // 12 and profile 3's main width in bits 0 to 6; key_[1] holds 7-bit fields for the other widths,
  // two 6-bit sub-lexicon widths and the block flag in bit 63.
  key_[0] = offset_base_ << 13 | KeyField(y[6] - 1) << 7 | KeyField(x[3]);
  key_[1] = KeyField(x[0]) | KeyField(y[0]) << 7 | KeyField(x[1]) << 14 |
            KeyField(y[1]) << 21 | KeyField(x[2]) << 28 | KeyField(y[2]) << 35 |
            KeyField(y[3]) << 42 | KeyField(y[4] - 1) << 49 |
            KeyField(y[5] - 1) << 55 |
            (best_bits_header_ != 0 ? uint64_t{1} << 63 : 0);
}

// Fills the tables every cost search reads: distinct values and positions per width, values seen
// once per width, repeated values in falling frequency, and for prefixes of that order their
// positions and largest value.
template <typename T>
void Writer<T>::AnalyzeValues() {
  CHECK_GT(positions_, 0);
  if (complexity_ == 1) {
    width_max_ = BitLength(*std::max_element(values_, values_ + positions_));
    return;
  }

  // Pad a last block that ends in its first half to the end of that half,
  // one that ends in quarter 2 to the end of quarter 2.
  const int64_t halves = (positions_ + 63) / 64;
  const int64_t quarters = (positions_ + 31) / 32;
  // E.g. 40 positions pad to 64, 70 pad to 96, and 100 stay as they are.
  if (halves % 2 == 1) {
    positions_padded_ = 64 * halves;
  } else if (quarters % 2 == 1) {
    positions_padded_ = 32 * quarters;
  } else {
    positions_padded_ = positions_;
  }

  T smallest = values_[0];
  T largest = values_[0];
  for (int64_t i = 0; i < positions_; ++i) {
    const T v = values_[i];
    smallest = std::min(smallest, v);
    largest = std::max(largest, v);
    // Each distinct value is counted in values_repeated_ once, when its count first reaches 2.
    if (++value_freq_[v] == 2) ++values_repeated_;
  }
  width_min_ = BitLength(smallest);
  width_max_ = BitLength(largest);
  widths_ = width_max_ - width_min_ + 1;

  freqs_.reserve(values_repeated_);
  for (const auto& entry : value_freq_) {
    const ValueFreq vf = {entry.first, entry.second};
    CHECK_GE(vf.freq, 1);
    if (vf.freq == 1) {
      ++singles_by_width_[BitLength(vf.value)];
    } else {
      freqs_.push_back(vf);
    }
  }
  const int64_t i = freqs_.size();
  CHECK_EQ(i, values_repeated_);
  values_distinct_ = value_freq_.size();
  std::sort(freqs_.begin(), freqs_.end(),
            [](const ValueFreq& a, const ValueFreq& b) {
              // Ties go to the smaller value, giving a total order.
              return a.freq != b.freq ? a.freq > b.freq : a.value < b.value;
            });

  // Only the numbers of values that lexicon profiles can take together get
  // a row of remaining widths: 0 and sums of at most three powers of two.
  const int64_t infos = complexity_ == 3 ? values_repeated_ + 1 : 1;
  infos_.resize(infos);
  infos_[0] = {0, 0, 0, 0};
  int rows = 1;
  for (int64_t k = 1; k < infos; ++k) {
    const ValueInfo& prior = infos_[k - 1];
    ValueInfo& info = infos_[k];
    // infos_[k] describes the k most frequent values: their largest value and its width, and the
    // positions they fill.
    info.value_max_prior = std::max(prior.value_max_prior, freqs_[k - 1].value);
    info.width_max_prior = BitLength(info.value_max_prior);
    info.positions_covered = prior.positions_covered + freqs_[k - 1].freq;
    // E.g. k = 7 = 4 + 2 + 1 gets a row, while k = 15 does not.
    info.values_remaining_rank = __builtin_popcountll(k) <= 3 ? rows++ : -1;
  }
  values_remaining_.assign(static_cast<size_t>(rows) * kWidths, 0);
  // Walking k downward makes each row count, per width, the repeated values from index k on, those
  // not yet in earlier lexicons.
  for (int64_t k = values_repeated_; k >= 0; --k) {
    if (k < values_repeated_) {
      const int width = BitLength(freqs_[k].value);
      ++distinct_by_width_[width];
      positions_by_width_[width] += freqs_[k].freq;
    }
    const int rank = k < infos ? infos_[k].values_remaining_rank : -1;
    if (rank >= 0) {
      int64_t* row = &values_remaining_[static_cast<size_t>(rank) * kWidths];
      std::copy(distinct_by_width_ + width_min_,
                distinct_by_width_ + width_max_ + 1, row + width_min_);
    }
  }
  // Each value seen once adds one distinct value and one position, so these totals cover every
  // value.
  for (int w = 0; w < kWidths; ++w) {
    distinct_by_width_[w] += singles_by_width_[w];
    positions_by_width_[w] += singles_by_width_[w];
  }
}

// Recursively costs profiles 4 - r to 3, given that the values_covered most frequent repeated
// values already sit in earlier lexicons and that lexicon index widths start at width_main_min. It
// fills layout with index 0 meaning profile 4 - r, and returns true only for a cost below budget.
template <typename T>
bool Writer<T>::SearchProfiles(int profiles_remaining, int width_main_min,
                               int64_t values_covered, int64_t budget,
                               Layout* layout) {
  CHECK_GE(profiles_remaining, 1);
  CHECK_LE(values_covered, values_repeated_);
  const ValueInfo* vi = &infos_[values_covered];
  // values_covered is always 0 or a sum of at most three powers of two, the counts that have a
  // row.
  CHECK_GE(vi->values_remaining_rank, 0);
  const int64_t* rem = RemainingRow(vi->values_remaining_rank);
  const int64_t distinct_remaining = values_distinct_ - values_covered;
  const int r = profiles_remaining;

  if (r == 1) {
    // Profile 3's lexicon takes every value not yet covered.
    int64_t hist[kWidths] = {};
    for (int w = width_min_; w <= width_max_; ++w) {
      hist[w] = singles_by_width_[w] + rem[w];
    }
    // Index width for distinct_remaining entries; one entry or none needs no index bits.
    const int x =
        distinct_remaining <= 1 ? 0 : BitLength(distinct_remaining - 1);
    const int64_t main = (positions_ - vi->positions_covered) * x;
    int sublex[4];
    const int64_t lex = QuartileWidthCost(distinct_remaining, hist, sublex);
    if (main + lex >= budget) return false;
    layout->bits_main = main;
    layout->bits_lex = lex;
    layout->width_main[0] = x;
    std::copy(sublex, sublex + 4, layout->width_lex);
    return true;
  }

  const int q = r - 2;
  int64_t best = budget;
  const int64_t rep_remaining = values_repeated_ - values_covered;

  // Direct profiles 4 - r to 2 for the single values of width at most w,
  // then the last lexicon for the rest.
  int64_t hist[kWidths] = {};
  std::copy(rem + width_min_, rem + width_max_ + 1, hist + width_min_);
  // count and hist describe the last lexicon and pos its positions, starting with only the
  // remaining repeated values; single values move from direct into it as w falls.
  int64_t count = rep_remaining;
  int64_t pos = positions_ - vi->positions_covered -
                (values_distinct_ - values_repeated_);
  int direct_width = 0;
  int direct_x = 0;
  int direct_sublex[4] = {};
  int64_t direct_cost = 0;
  int64_t direct_lex = 0;
  for (int w = width_max_; w >= width_min_; --w) {
    // The last lexicon is only costed when it holds at least 2^width_main_min values.
    if (count >= (kint64one << width_main_min)) {
      const int x = count <= 1 ? 0 : BitLength(count - 1);
      const int64_t main = x * pos;
      // As w falls, count and pos never shrink, so main never drops and no smaller w can win.
      if (main >= best) break;
      // Row q gives r - 1 direct groups for the single values of width at most w.
      const int64_t cost = main + split_table_[q][w].cost;
      if (cost < best) {
        int sublex[4];
        const int64_t lex = QuartileWidthCost(count, hist, sublex);
        if (cost + lex < best) {
          direct_width = w;
          direct_x = x;
          std::copy(sublex, sublex + 4, direct_sublex);
          direct_cost = cost;
          direct_lex = lex;
          best = cost + lex;
        }
      }
    }
    hist[w] += singles_by_width_[w];
    count += singles_by_width_[w];
    pos += singles_by_width_[w];
  }

  // A lexicon for this profile: the next 2^wm most frequent values.
  bool lexicon_found = false;
  Layout lexicon;
  for (int wm = width_main_min;; ++wm) {
    const int64_t entries = kint64one << wm;
    // Stops once this lexicon would need more repeated values than remain, or would leave at most
    // half its size for later profiles.
    if (entries > rep_remaining ||
        distinct_remaining <= entries + entries / 2) {
      break;
    }
    const ValueInfo* next_vi = &infos_[values_covered + entries];
    const int64_t main =
        (next_vi->positions_covered - vi->positions_covered) * wm;
    if (main >= best) continue;
    CHECK_LE(vi->value_max_prior, next_vi->value_max_prior);
    if (vi->value_max_prior == next_vi->value_max_prior) {
      CHECK_GE(next_vi->values_remaining_rank, 0);
      const int64_t* next_rem = RemainingRow(next_vi->values_remaining_rank);
      int try_width_lex = next_vi->width_max_prior;
      while (try_width_lex >= width_min_ &&
             rem[try_width_lex] == next_rem[try_width_lex]) {
        --try_width_lex;
      }
      CHECK_GE(try_width_lex, width_min_);
    }
    // Entries are stored at the width of the largest value among all values covered so far, not
    // only this lexicon's.
    const int64_t lex = next_vi->width_max_prior * entries;
    const int64_t rest = best - main - lex;
    if (rest <= 0) continue;
    Layout sub;
    // The later profiles must fit within what remains of the current best.
    if (!SearchProfiles(r - 1, wm, values_covered + entries, rest, &sub)) {
      continue;
    }
    const int64_t best_bits_total = best;
    const int64_t best_bits_main = main + sub.bits_main;
    const int64_t best_bits_lex = lex + sub.bits_lex;
    CHECK_GT(best_bits_total, best_bits_main + best_bits_lex);
    lexicon.bits_main = best_bits_main;
    lexicon.bits_lex = best_bits_lex;
    lexicon.width_main[0] = wm;
    std::copy(sub.width_main, sub.width_main + r - 1, lexicon.width_main + 1);
    lexicon.width_lex[0] = next_vi->width_max_prior;
    // A sub-layout of r - 1 profiles has r - 2 non-last lexicon widths plus four sub-lexicon
    // widths.
    std::copy(sub.width_lex, sub.width_lex + r + 2, lexicon.width_lex + 1);
    best = best_bits_main + best_bits_lex;
    lexicon_found = true;
  }

  // Otherwise the best is the direct candidate, if any.
  if (best >= budget) return false;
  // best only drops below the direct candidate when a lexicon beats it, so a found lexicon wins.
  if (lexicon_found) {
    *layout = lexicon;
    return true;
  }
  layout->bits_main = direct_cost;
  layout->bits_lex = direct_lex;
  layout->width_main[r - 1] = direct_x;
  layout->width_main[r - 2] = direct_width;
  // The earlier direct profiles follow the split widths down the rows.
  int width = direct_width;
  for (int i = r - 3, row = q; i >= 0; --i, --row) {
    width = split_table_[row][width].width;
    layout->width_main[i] = width;
  }
  // Direct profiles carry no lexicon; the last lexicon's four sub-lexicon widths follow.
  std::fill(layout->width_lex, layout->width_lex + r - 1, -1);
  std::copy(direct_sublex, direct_sublex + 4, layout->width_lex + r - 1);
  return true;
}

// Returns the first direct profile whose field width holds v, else the last one. E.g. direct
// widths 3, 8 and 16 for profiles 1 to 3 send 200 to profile 2.
template <typename T>
int Writer<T>::DirectProfile(T v) const {
  for (int p = direct_begin_; p < direct_last_; ++p) {
    if (v <= direct_max_[p]) return p;
  }
  return direct_last_;
}

// Lexicon codes hold the profile in their low two bits and the index above; other values are
// direct.
template <typename T>
int Writer<T>::ProfileOf(T v) const {
  const auto code = value_code_.find(v);
  if (code != value_code_.end()) return code->second & 3;
  return DirectProfile(v);
}

// Emits the whole stream: lexicon entries, block headers in block mode, then one field per
// position, either a lexicon index or the value itself at its profile's width.
template <typename T>
void Writer<T>::WriteArray() {
  const bool block_mode = best_bits_header_ != 0;
  bit_buffer_ = 0;
  // In block mode zero bits come first so that the lexicons end on a word
  // boundary, where the block headers start.
  bits_buffered_ =
      block_mode ? static_cast<int>((64 - best_bits_lex_ % 64) % 64) : 0;
  CHECK_LE(out_->size(), (kOffsetMax - bits_buffered_ - best_bits_lex_) >> 6)
      << ": ShrunkArray capacity exceeded";
  // offset_base_ is the bit position, within all of out, where the lexicons end and the headers or
  // fields begin.
  offset_base_ = 64 * out_->size() + bits_buffered_ + best_bits_lex_;

  const bool last_lexicon = best_width_lex_[3] != -1;
  direct_end_ = last_lexicon ? 3 : 4;
  direct_begin_ = direct_end_;
  // Lexicon profiles come first, so direct profiles run from the first profile without a lexicon
  // up to direct_end_ - 1; outside block mode only profile 3 can be direct, and with the flat
  // lexicon none is.
  for (int p = block_mode ? 0 : 3; p < direct_end_; ++p) {
    if (best_width_lex_[p] == -1) {
      direct_begin_ = p;
      break;
    }
  }
  direct_last_ = direct_end_ - 1;
  for (int p = direct_begin_; p <= direct_last_; ++p) {
    direct_max_[p] = FieldMax(best_width_main_[p]);
  }

  int64_t values_lex_nonlast = 0;
  for (int p = 0; p < 4; ++p) {
    if (best_width_lex_[p] == -1) continue;
    // The index must leave room for the 2-bit profile tag in the code.
    CHECK_LE(best_width_main_[p], 64 - kProfileBits);
    if (p < 3) values_lex_nonlast += kint64one << best_width_main_[p];
  }

  if (last_lexicon) {
    CHECK_LE(values_lex_nonlast, values_repeated_);
    // With no direct profile, every single value goes to the last lexicon.
    const int width_direct_max = direct_begin_ <= direct_last_
                                     ? best_width_main_[direct_last_]
                                     : width_min_ - 1;
    CHECK_GE(width_direct_max + 1, width_min_);
    int64_t values_lex_last = values_repeated_ - values_lex_nonlast;
    for (int w = width_direct_max + 1; w <= width_max_; ++w) {
      values_lex_last += singles_by_width_[w];
    }
    const int profile = 3;
    CHECK_LE(values_lex_last, kint64one << best_width_main_[profile]);

    std::vector<T> lex_values;
    lex_values.reserve(values_lex_last);
    for (int64_t j = values_lex_nonlast; j < values_repeated_; ++j) {
      lex_values.push_back(freqs_[j].value);
    }
    for (const auto& entry : value_freq_) {
      if (entry.second == 1 && BitLength(entry.first) > width_direct_max) {
        lex_values.push_back(entry.first);
      }
    }
    int64_t i = lex_values.size();
    CHECK_EQ(i, values_lex_last);
    std::sort(lex_values.begin(), lex_values.end());

    // Sub-lexicon s takes the next quarter of the sorted values; records
    // are written from the highest down, each from sub-lexicon 3 up.
    int64_t i_for_sublex[4];
    int64_t end = 0;
    for (int s = 0; s < 4; ++s) {
      const int64_t n = (values_lex_last + 3 - s) / 4;
      end += n;
      i_for_sublex[s] = end;
      i -= n;
    }
    CHECK_EQ(i, 0);
    // E.g. sorted a < b < c < d < e split 2, 1, 1, 1 give indexes 0 to 4 the values a, c, d, e, b,
    // written as b, e, d, c, a; index m always lands in sub-lexicon m % 4.
    for (int64_t m = values_lex_last - 1; m >= 0; --m) {
      const int s = m % 4;
      const T value = lex_values[--i_for_sublex[s]];
      WriteBits(value, best_width_lex_[3 + s]);
      // The code is the index times four plus profile 3.
      value_code_[value] = m * 4 + 3;
    }
    CHECK_EQ(i_for_sublex[0], 0);
  }

  // Profile 0 holds the most frequent values and ends at the offset base.
  int64_t i = values_lex_nonlast;
  for (int p = 2; p >= 0; --p) {
    if (best_width_lex_[p] == -1) continue;
    // Profile p holds the 2^width_main[p] values just before i in frequency order.
    const int64_t first = i - (kint64one << best_width_main_[p]);
    for (int64_t j = i - 1; j >= first; --j) {
      WriteBits(freqs_[j].value, best_width_lex_[p]);
      value_code_[freqs_[j].value] = (j - first) * 4 + p;
    }
    i = first;
  }
  CHECK_EQ(i, 0);

  // Headers follow the lexicons, starting on the word boundary the padding set up.
  if (block_mode) WriteBlockHeaders();

  for (int64_t j = 0; j < positions_; ++j) {
    const T v = values_[j];
    const auto code =
        value_code_.empty() ? value_code_.end() : value_code_.find(v);
    if (code != value_code_.end()) {
      WriteBits(code->second >> 2, best_width_main_[code->second & 3]);
    } else {
      CHECK_LE(direct_begin_, direct_last_);
      WriteBits(v, best_width_main_[DirectProfile(v)]);
    }
  }
  // Flushes the last partial word.
  if (bits_buffered_ > 0) out_->push_back(bit_buffer_);
}

// Writes five words per 128 positions: one profile word per quarter, with an offset-and-size word
// placed before the third; offsets track where fields will start in the value stream.
template <typename T>
void Writer<T>::WriteBlockHeaders() {
  CHECK_EQ(bits_buffered_, 0);
  CHECK_EQ(bit_buffer_, 0u);
  CHECK_GE(positions_, 1);
  // pos starts at the first field, just past all header bits.
  uint64_t pos = offset_base_ + best_bits_header_;
  uint64_t profile_word = 0;
  uint64_t offset = 0;
  for (int64_t i = 0; i < positions_padded_; ++i) {
    // Padding positions repeat the first value; their fields are never
    // written.
    const int p = ProfileOf(i < positions_ ? values_[i] : values_[0]);
    profile_word |= static_cast<uint64_t>(p) << (2 * (i % 32));
    pos += best_width_main_[p];
    if (i % 32 != 31) continue;
    switch ((i / 32) % 4) {
      case 0:
        // After quarter 0, offset is the stream position where quarter 1's fields begin.
        offset = pos;
        CHECK_LE(offset, kOffsetMax);
        out_->push_back(profile_word);
        break;
      case 2: {
        // size is the bits taken by quarters 1 and 2; offset sits above bit 13 and size below.
        const int64_t size = pos - offset;
        CHECK_LE(size, kHalfBlockSizeMax);
        out_->push_back(offset << 13 | size);
        out_->push_back(profile_word);
        break;
      }
      default:
        out_->push_back(profile_word);
        break;
    }
    profile_word = 0;
  }
  // A padded length ending on a half block never reached quarter 2, so its offset word is added
  // with size 0.
  if (positions_padded_ % 128 == 64) out_->push_back(offset << 13);
  // The value stream starts right after the last profiles.
  bits_buffered_ = 2 * (positions_padded_ % 32);
  // The partial profile word stays buffered so the first fields share its word.
  bit_buffer_ = profile_word;
}

// Explicit instantiations for the four unsigned element types.
template class Writer<uint8_t>;
template class Writer<uint16_t>;
template class Writer<uint32_t>;
template class Writer<uint64_t>;

}  // namespace shrunk_array_internal

// Builds the encoding with one Writer that lives only for this call.
template <typename T>
void ShrunkArray::Build(const T* values, size_t count, int complexity,
                        uint64_t* key, std::vector<uint64_t>* words) {
  shrunk_array_internal::Writer<T> writer(values, static_cast<int64_t>(count),
                                          complexity, key, words);
  writer.Build();
}

template void ShrunkArray::Build<uint8_t>(const uint8_t*, size_t, int,
                                          uint64_t*, std::vector<uint64_t>*);
template void ShrunkArray::Build<uint16_t>(const uint16_t*, size_t, int,
                                           uint64_t*, std::vector<uint64_t>*);
template void ShrunkArray::Build<uint32_t>(const uint32_t*, size_t, int,
                                           uint64_t*, std::vector<uint64_t>*);
template void ShrunkArray::Build<uint64_t>(const uint64_t*, size_t, int,
                                           uint64_t*, std::vector<uint64_t>*);
