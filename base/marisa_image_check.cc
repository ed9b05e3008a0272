#include "base/marisa_image_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace speech {
namespace {

constexpr char kHeader[16] = "We love Marisa.";
constexpr uint32_t kUnused = 0xFFFFFFFFu;
constexpr uint32_t kNoExtra = 0xFFFFFFFFu >> 8;
constexpr int kMaxTries = 127;

// A run of `count` elements of `width` bytes inside the image (unaligned).
struct Run {
  const uint8_t* data = nullptr;
  uint64_t count = 0;

  template <class T>
  T At(uint64_t i) const {
    T value;
    std::memcpy(&value, data + i * sizeof(T), sizeof(T));
    return value;
  }
};

// Reads the image front to back; nothing is read past its end.
class ImageReader {
 public:
  ImageReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  template <class T>
  bool Read(T* value) {
    if (sizeof(T) > size_ - pos_) return false;
    std::memcpy(value, data_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }

  // The library's array: its byte size (uint64), the elements, zero bytes
  // up to a multiple of 8.
  bool ReadArray(size_t width, Run* run) {
    uint64_t bytes;
    if (!Read(&bytes) || bytes % width != 0 || bytes > size_ - pos_) {
      return false;
    }
    run->data = data_ + pos_;
    run->count = bytes / width;
    pos_ += bytes;
    const uint64_t padding = (8 - bytes % 8) % 8;
    if (padding > size_ - pos_) return false;
    pos_ += padding;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

struct BitVector {
  Run units;  // uint64
  uint32_t size = 0;
  uint32_t num_1s = 0;
  Run ranks;  // 12 bytes each: absolute count, two words of relative ones
  Run select0s;
  Run select1s;

  bool Get(uint64_t i) const {
    return (units.At<uint64_t>(i / 64) >> (i % 64)) & 1;
  }
};

// Where the queries select on a vector, its samples must be exact; where
// they never do, they may be absent. The ends of a tail are only read bit
// by bit and may have no index at all.
enum class Select { kBitsOnly, kNone, kOnes, kBoth };

class Checker {
 public:
  explicit Checker(ImageReader* reader) : reader_(reader) {}

  const std::string& error() const { return error_; }

  // Checks one trie and the tries after it; *num_nodes is its node count.
  bool CheckTrie(int depth, uint64_t* num_nodes) {
    if (depth > kMaxTries) return Fail("too many nested tries");
    BitVector louds, terminal, link_flags;
    Run bases, extra_units;
    uint32_t value_size, mask;
    uint64_t num_extras;
    // A nested trie is only walked upwards (select on set bits) and has no
    // keys of its own (its terminal flags are empty).
    const bool nested = depth > 1;
    if (!ReadBits(&louds, nested ? Select::kOnes : Select::kBoth,
                  "tree shape") ||
        !ReadBits(&terminal, nested ? Select::kBitsOnly : Select::kOnes,
                  "terminal flags") ||
        !ReadBits(&link_flags, Select::kNone, "link flags") ||
        !Array(1, &bases, "labels") ||
        !Array(8, &extra_units, "link values") ||
        !reader_->Read(&value_size) || !reader_->Read(&mask) ||
        !reader_->Read(&num_extras)) {
      return Fail("image cut short");
    }
    if (!CheckShape(louds, num_nodes)) return false;
    const uint64_t n = *num_nodes;
    // (The library keeps one terminal flag more than there are nodes.)
    if ((nested ? terminal.size != 0 : terminal.size < n) ||
        link_flags.size != n || bases.count != n) {
      return Fail("flags or labels do not match the node count");
    }
    for (uint64_t node = n; node < terminal.size; ++node) {
      if (terminal.Get(node)) return Fail("terminal flag past the nodes");
    }
    // The link values: value_size bits each, packed in 64-bit units.
    if (value_size > 32 ||
        mask != (value_size == 0 ? 0 : kUnused >> (32 - value_size)) ||
        num_extras != link_flags.num_1s ||
        (num_extras != 0 &&
         extra_units.count <
             std::max<uint64_t>(1, (num_extras * value_size + 63) / 64))) {
      return Fail("link values do not match the linked nodes");
    }

    Run tail;
    BitVector end_flags;
    if (!Array(1, &tail, "tail") ||
        !ReadBits(&end_flags, Select::kBitsOnly, "tail ends")) {
      return false;
    }
    const bool text_tail = end_flags.size == 0;
    if (tail.count != 0) {
      const bool ends = text_tail ? tail.At<uint8_t>(tail.count - 1) == 0
                                  : end_flags.size == tail.count &&
                                        end_flags.Get(tail.count - 1);
      if (!ends) return Fail("the tail's last entry is not terminated");
    } else if (!text_tail) {
      return Fail("tail ends without a tail");
    }
    uint64_t next_nodes = 0;
    const bool has_next = link_flags.num_1s != 0 && tail.count == 0;
    if (has_next && !CheckTrie(depth + 1, &next_nodes)) return false;

    // Every link leads into the tail or to a node of the next trie other
    // than its root.
    const auto link_ok = [&](uint64_t link) {
      return has_next ? link >= 1 && link < next_nodes : link < tail.count;
    };
    for (uint64_t node = 0, rank = 0; node < n; ++node) {
      if (!link_flags.Get(node)) continue;
      const uint64_t extra = ExtraAt(extra_units, value_size, mask, rank++);
      const uint64_t link = bases.At<uint8_t>(node) | (extra << 8);
      if (!link_ok(link)) return Fail("link out of range");
    }

    Run cache;
    uint32_t num_l1_nodes, config;
    if (!Array(12, &cache, "cache") || !reader_->Read(&num_l1_nodes) ||
        !reader_->Read(&config)) {
      return Fail("image cut short");
    }
    if (cache.count == 0 || (cache.count & (cache.count - 1)) != 0) {
      return Fail("cache size is not a power of two");
    }
    for (uint64_t i = 0; i < cache.count; ++i) {
      const uint32_t parent = cache.At<uint32_t>(3 * i);
      const uint32_t child = cache.At<uint32_t>(3 * i + 1);
      const uint32_t link = cache.At<uint32_t>(3 * i + 2);
      if (parent == kUnused && child == kUnused) continue;
      if (child == 0 || child >= n || parent >= child) {
        return Fail("cache entry out of order");
      }
      if ((link >> 8) != kNoExtra && !link_ok(link)) {
        return Fail("cache link out of range");
      }
    }
    return true;
  }

 private:
  bool Fail(const char* what) {
    if (error_.empty()) error_ = what;
    return false;
  }

  bool Array(size_t width, Run* run, const char* what) {
    if (reader_->ReadArray(width, run)) return true;
    error_ = std::string(what) + " cut short";
    return false;
  }

  static uint64_t ExtraAt(const Run& units, uint32_t value_size, uint32_t mask,
                          uint64_t i) {
    const uint64_t pos = i * value_size;
    const uint64_t unit = pos / 64;
    const uint64_t offset = pos % 64;
    if (value_size == 0) return 0;
    uint64_t value = units.At<uint64_t>(unit) >> offset;
    if (offset + value_size > 64) {
      value |= units.At<uint64_t>(unit + 1) << (64 - offset);
    }
    return value & mask;
  }

  // Reads a bit vector and checks its counts and indexes against its bits.
  bool ReadBits(BitVector* bits, Select select, const char* what) {
    const std::string name(what);
    if (!reader_->ReadArray(8, &bits->units) || !reader_->Read(&bits->size) ||
        !reader_->Read(&bits->num_1s) || !reader_->ReadArray(12, &bits->ranks) ||
        !reader_->ReadArray(4, &bits->select0s) ||
        !reader_->ReadArray(4, &bits->select1s)) {
      error_ = name + " cut short";
      return false;
    }
    const uint64_t size = bits->size;
    if (bits->units.count < (size + 63) / 64) {
      error_ = name + ": fewer bits than its size";
      return false;
    }
    // A vector never filled (the ends of a text tail), or one only read bit
    // by bit, may have no index at all.
    if ((size == 0 || select == Select::kBitsOnly) && bits->ranks.count == 0 &&
        bits->select0s.count == 0 && bits->select1s.count == 0) {
      return true;
    }
    const uint64_t num_blocks = (size + 511) / 512;
    if (bits->ranks.count != num_blocks + 1) {
      error_ = name + ": rank index of the wrong size";
      return false;
    }
    // Recompute the rank index and the select samples from the bits.
    std::vector<uint32_t> select0s, select1s;
    uint64_t ones = 0, zeros = 0;
    for (uint64_t block = 0; block < num_blocks; ++block) {
      const uint64_t start = block * 512;
      uint32_t rel[8] = {0};
      const uint64_t block_ones_before = ones;
      for (uint64_t w = 0; w < 8 && start + 64 * w < size; ++w) {
        rel[w] = static_cast<uint32_t>(ones - block_ones_before);
        const uint64_t word_start = start + 64 * w;
        uint64_t word = bits->units.At<uint64_t>(word_start / 64);
        const uint64_t valid = std::min<uint64_t>(64, size - word_start);
        if (valid < 64) word &= (uint64_t{1} << valid) - 1;
        const uint64_t word_ones = __builtin_popcountll(word);
        const uint64_t word_zeros = valid - word_ones;
        // Samples: every 512th set (clear) bit. Few words hold one, so
        // only those are walked bit by bit.
        const auto holds_sample = [](uint64_t before, uint64_t count) {
          return count != 0 && (before + 511) / 512 * 512 < before + count;
        };
        if (holds_sample(ones, word_ones) || holds_sample(zeros, word_zeros)) {
          for (uint64_t b = 0; b < valid; ++b) {
            const bool set = (word >> b) & 1;
            uint64_t& count = set ? ones : zeros;
            if (count % 512 == 0) {
              (set ? select1s : select0s)
                  .push_back(static_cast<uint32_t>(word_start + b));
            }
            ++count;
          }
        } else {
          ones += word_ones;
          zeros += word_zeros;
        }
      }
      // Words past the end count every bit of the block.
      for (uint64_t w = 1; w < 8; ++w) {
        if (start + 64 * w >= size) {
          rel[w] = static_cast<uint32_t>(ones - block_ones_before);
        }
      }
      const uint32_t abs = static_cast<uint32_t>(block_ones_before);
      const uint32_t lo = (rel[1] & 0x7F) | ((rel[2] & 0xFF) << 7) |
                          ((rel[3] & 0xFF) << 15) | ((rel[4] & 0x1FF) << 23);
      const uint32_t hi = (rel[5] & 0x1FF) | ((rel[6] & 0x1FF) << 9) |
                          ((rel[7] & 0x1FF) << 18);
      if (bits->ranks.At<uint32_t>(3 * block) != abs ||
          bits->ranks.At<uint32_t>(3 * block + 1) != lo ||
          bits->ranks.At<uint32_t>(3 * block + 2) != hi) {
        error_ = name + ": rank index differs from the bits";
        return false;
      }
    }
    if (bits->ranks.At<uint32_t>(3 * num_blocks) != ones ||
        ones != bits->num_1s) {
      error_ = name + ": count of set bits differs from the bits";
      return false;
    }
    select0s.push_back(static_cast<uint32_t>(size));
    select1s.push_back(static_cast<uint32_t>(size));
    const auto same = [](const Run& run, const std::vector<uint32_t>& want) {
      if (run.count != want.size()) return false;
      for (uint64_t i = 0; i < run.count; ++i) {
        if (run.At<uint32_t>(i) != want[i]) return false;
      }
      return true;
    };
    const bool zeros_ok =
        same(bits->select0s, select0s) ||
        (select != Select::kBoth && bits->select0s.count == 0);
    const bool ones_ok = same(bits->select1s, select1s) ||
                         ((select == Select::kNone ||
                           select == Select::kBitsOnly) &&
                          bits->select1s.count == 0);
    if (!zeros_ok || !ones_ok) {
      error_ = name + ": select samples differ from the bits";
      return false;
    }
    return true;
  }

  // The tree shape: "10" for the root, then for each node in turn one set
  // bit per child and a clear bit (the library ends it with one more).
  // Nodes are numbered by their set bits; the children listed after clear
  // bit k are node k's, and each must be numbered after its parent, so
  // walks up and down end. Every node needs its list: clear bits > nodes.
  bool CheckShape(const BitVector& louds, uint64_t* num_nodes) {
    const uint64_t size = louds.size;
    if (size < 2 || !louds.Get(0) || louds.Get(1) || louds.Get(size - 1)) {
      return Fail("tree shape malformed");
    }
    uint64_t zeros = 0, ones = 0;
    for (uint64_t i = 0; i < size; ++i) {
      if (louds.Get(i)) {
        // Node `ones` is a child of node zeros - 1 (the root of none).
        if (ones > 0 && (zeros == 0 || zeros - 1 >= ones)) {
          return Fail("tree shape has a child before its parent");
        }
        ++ones;
      } else {
        ++zeros;
      }
    }
    if (zeros < ones + 1) return Fail("tree shape malformed");
    *num_nodes = ones;
    return true;
  }

  ImageReader* reader_;
  std::string error_;
};

}  // namespace

bool CheckMarisaImage(const void* data, size_t size, std::string* error) {
  if (size < sizeof(kHeader) ||
      std::memcmp(data, kHeader, sizeof(kHeader)) != 0) {
    *error = "no trie header";
    return false;
  }
  ImageReader reader(static_cast<const uint8_t*>(data) + sizeof(kHeader),
                     size - sizeof(kHeader));
  Checker checker(&reader);
  uint64_t num_nodes = 0;
  if (!checker.CheckTrie(1, &num_nodes)) {
    *error = checker.error();
    return false;
  }
  return true;
}

}  // namespace speech
