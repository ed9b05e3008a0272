/*
 * Writes the compressed variants of the flexible voice. VoiceOfType starts from FlexibleVoice and
 * replaces only the header, the compression value and trees_and_models, so the DSP, window and GV
 * sections stay those of the flexible voice. CompactTrees encodes a question block and, for each
 * stream, its chain trees as level-order bit vectors with a rank directory and node values.
 * CompressedModels writes each stream's pool quantised (types 1 and 2) or as raw floats (type 3),
 * with the log-F0 pool followed by its voicing bits. Both take their phones and PDFs from
 * TestPhones and PoolOf, so they agree with the text trees and the standard models.
 */
#include "tools/hmm_test_voice/compressed_voice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/hmm_test_voice/voice_file_writer.h"

namespace speech {
namespace lyrra {
namespace hmm_test_voice {
namespace {

// Takes a 32-bit value but writes only its low 16 bits, low byte first.
void AppendUint16(uint32_t value, std::string* out) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Any name other than dur, mcp or me, "lf0" among them, gets id 3.
int StreamId(const std::string& stream) {
  if (stream == "dur") return 0;
  if (stream == "mcp") return 1;
  if (stream == "me") return 2;
  return 3;
}

// One compact tree record: the chain tree of flexible_voice.h, node k
// asking question k, its yes child the leaf of phone k (PDF k + 1). With
// a split question, phone 1's yes child asks it: yes gives the leaf of
// phone `split_leaf`.
std::string TreeRecord(int split_question = -1, int split_leaf = 0) {
  // Internal nodes hold a question index and leaves hold a PDF number. With 5 phones, nodes 0, 2,
  // 4 and 6 ask questions 0 to 3, nodes 1, 3, 5 and 7 are the leaves of PDFs 1 to 4, and node 8 is
  // PDF 5.
  const int phones = static_cast<int>(TestPhones().size());
  struct Node {
    int value;
    int yes = -1;
    int no = -1;
  };
  std::vector<Node> nodes;
  for (int k = 0; k + 1 < phones; ++k) {
    nodes.push_back({k});       // internal node k at 2k
    nodes.push_back({k + 1});   // leaf of phone k at 2k + 1
  }
  nodes.push_back({phones});    // leaf of the last phone
  for (int k = 0; k + 1 < phones; ++k) {
    // With 5 phones, node 6 (k = 3) takes node 8 as its no child, the last phone's leaf.
    nodes[2 * k].yes = 2 * k + 1;
    // The next question, or after the last one the last phone's leaf.
    nodes[2 * k].no = 2 * k + 2;
  }
  // With 5 phones the split takes nodes 9 and 10. Node 2 (question 1, phone "a") sends yes to node
  // 9, whose no child returns to node 3, "a"'s own leaf. TreeRecord(left_sil, 2) puts question 5
  // at node 9 and PDF 3 at node 10.
  if (split_question >= 0) {
    const int split = static_cast<int>(nodes.size());
    nodes.push_back({split_question});
    nodes.push_back({split_leaf + 1});
    nodes[split].yes = split + 1;
    nodes[split].no = 3;  // phone 1's own leaf
    nodes[2].yes = split;
  }
  // Level order over child slots, yes first.
  std::vector<bool> bits;
  std::vector<uint16_t> values;
  std::vector<int> slots = {0};
  // Each slot adds one bit: 1 for a node, which then queues its yes and no slots, and 0 for an
  // absent child. The plain 5-phone tree gives 19 bits: 9 ones and 10 zeros.
  for (size_t i = 0; i < slots.size(); ++i) {
    const int node = slots[i];
    bits.push_back(node >= 0);
    if (node < 0) continue;
    values.push_back(static_cast<uint16_t>(nodes[node].value));
    slots.push_back(nodes[node].yes);
    slots.push_back(nodes[node].no);
  }
  const uint32_t size = static_cast<uint32_t>(bits.size());
  // One word more than size / 32 even when size is a multiple of 32; 19 bits give 1 word.
  const uint32_t words = size / 32 + 1;
  std::vector<uint32_t> word(words, 0);
  for (uint32_t p = 0; p < size; ++p) {
    if (bits[p]) word[p / 32] |= 1u << (p % 32);
  }
  std::string out;
  AppendUint32(words, &out);
  AppendUint32(size, &out);
  for (uint32_t w : word) AppendUint32(w, &out);
  // Rank directory: ones before each 256-bit superblock, and ones from the
  // superblock's start to each word.
  auto ones_before = [&](uint32_t p) {
    uint32_t count = 0;
    for (uint32_t i = 0; i < p && i < size; ++i) count += bits[i];
    return count;
  };
  // One entry per 256 bits, plus one, each the count of ones before 256 * s.
  const uint32_t superblocks = size / 256 + 1;
  AppendUint32(superblocks, &out);
  for (uint32_t s = 0; s < superblocks; ++s) {
    AppendUint32(ones_before(256 * s), &out);
  }
  AppendUint32(words, &out);
  for (uint32_t w = 0; w < words; ++w) {
    // Each byte counts the ones from the word's superblock start up to the word. At most 7 words,
    // 224 bits, come before it in a superblock, so the count fits in a byte.
    out.push_back(static_cast<char>(ones_before(32 * w) -
                                    ones_before(256 * (w / 8))));
  }
  PadTo4(&out);
  // The node values in level order, as a 16-bit count and 16-bit entries.
  AppendUint16(static_cast<uint32_t>(values.size()), &out);
  for (uint16_t v : values) AppendUint16(v, &out);
  return out;
}

// (mean, variance) pairs of a pool by state, PDF and dimension.
using Pairs = std::vector<std::vector<std::vector<std::pair<float, float>>>>;

// Evenly spaced levels from the smallest to the largest value.
std::vector<float> Levels(std::vector<float> values, uint32_t count) {
  // values must not be empty; the caller checks this. Example: values {1, 5} with count 3 give 1,
  // 3, 5, and count 1 gives just the minimum.
  const float low = *std::min_element(values.begin(), values.end());
  const float high = *std::max_element(values.begin(), values.end());
  std::vector<float> levels(count);
  for (uint32_t i = 0; i < count; ++i) {
    levels[i] = count == 1 ? low : low + (high - low) * i / (count - 1);
  }
  return levels;
}

uint32_t Nearest(const std::vector<float>& levels, float value) {
  uint32_t best = 0;
  for (uint32_t i = 1; i < levels.size(); ++i) {
    // The comparison is strict, so on a tie the lower index wins.
    if (std::fabs(levels[i] - value) < std::fabs(levels[best] - value)) {
      best = i;
    }
  }
  return best;
}

// D, S counts, packed indices, zero padding, mean then variance levels.
void AppendQuantizedPool(const TestPool& pool, int states, bool wide,
                         std::string* out) {
  // The wide form packs an 8-bit mean index and an 8-bit variance index into 16 bits. The narrow
  // form packs 5 bits for 32 mean levels and 3 bits for 8 variance levels into one byte.
  const uint32_t mean_levels = wide ? 256 : 32;
  const uint32_t variance_levels = wide ? 256 : 8;
  const int variance_bits = wide ? 8 : 3;
  const int dimension = pool.dimension;
  // Gathers values per dimension across every state and PDF, so each dimension gets its own
  // codebook.
  std::vector<std::vector<float>> means(dimension), variances(dimension);
  for (const auto& state : pool.pdfs) {
    for (const auto& pdf : state) {
      for (int d = 0; d < dimension; ++d) {
        means[d].push_back(pdf[d].first);
        variances[d].push_back(pdf[d].second);
      }
    }
  }
  std::vector<std::vector<float>> mean_codebook, variance_codebook;
  for (int d = 0; d < dimension; ++d) {
    // A dimension with no values gets a codebook of zeros of full length, so the codebook layout
    // stays fixed.
    mean_codebook.push_back(means[d].empty() ? std::vector<float>(mean_levels)
                                             : Levels(means[d], mean_levels));
    variance_codebook.push_back(
        variances[d].empty() ? std::vector<float>(variance_levels)
                             : Levels(variances[d], variance_levels));
  }
  // Padding is counted from the pool's start, not from the start of out.
  const size_t start = out->size();
  AppendUint16(dimension, out);
  // pool.pdfs needs at least `states` entries.
  for (int s = 0; s < states; ++s) AppendUint16(pool.pdfs[s].size(), out);
  for (const auto& state : pool.pdfs) {
    for (const auto& pdf : state) {
      for (int d = 0; d < dimension; ++d) {
        // Example in the narrow form: mean index 17 and variance index 5 give 17 << 3 | 5 = 141.
        const uint32_t index =
            Nearest(mean_codebook[d], pdf[d].first) << variance_bits |
            Nearest(variance_codebook[d], pdf[d].second);
        if (wide) {
          AppendUint16(index, out);
        } else {
          out->push_back(static_cast<char>(index));
        }
      }
    }
  }
  while ((out->size() - start) % 4 != 0) out->push_back('\0');
  // D mean codebooks come first, then D variance codebooks, each a full list of levels.
  for (const auto& levels : mean_codebook) {
    for (float level : levels) AppendFloat(level, out);
  }
  for (const auto& levels : variance_codebook) {
    for (float level : levels) AppendFloat(level, out);
  }
}

// D, S counts, then the pairs state by state; no padding.
void AppendLosslessPool(const TestPool& pool, int states, std::string* out) {
  // Same header as the quantised form; the means and variances are interleaved per dimension. The
  // caller adds the padding.
  AppendUint16(pool.dimension, out);
  for (int s = 0; s < states; ++s) AppendUint16(pool.pdfs[s].size(), out);
  for (const auto& state : pool.pdfs) {
    for (const auto& pdf : state) {
      for (const auto& pair : pdf) {
        AppendFloat(pair.first, out);
        AppendFloat(pair.second, out);
      }
    }
  }
}

// A bit vector: word count, bit count, words; one bit per F0 PDF.
void AppendVoicing(const TestPool& pool, std::string* out) {
  // Only "lf0" pools fill voiced, so the bits run state by state, PDF by PDF.
  std::vector<bool> bits;
  for (const auto& state : pool.voiced) {
    bits.insert(bits.end(), state.begin(), state.end());
  }
  // Same word count rule as the trees, but with no rank directory.
  const uint32_t words = static_cast<uint32_t>(bits.size()) / 32 + 1;
  std::vector<uint32_t> word(words, 0);
  for (size_t i = 0; i < bits.size(); ++i) {
    if (bits[i]) word[i / 32] |= 1u << (i % 32);
  }
  AppendUint32(words, out);
  AppendUint32(static_cast<uint32_t>(bits.size()), out);
  for (uint32_t w : word) AppendUint32(w, out);
}

}  // namespace

std::string CompactTrees(const VoiceOptions& options) {
  const std::vector<std::string>& phones = TestPhones();
  std::string encoding;
  // Question block: the pattern strings, then one pattern per question.
  std::vector<std::string> patterns;
  // Question k asks for phone k, which matches the value k that TreeRecord gives internal node 2k.
  for (const std::string& phone : phones) patterns.push_back("*-" + phone + "+*");
  // The neighbour questions of flexible_voice.h, after the phones'.
  const int left_sil = static_cast<int>(patterns.size());
  const int right_u = left_sil + 1;
  if (options.neighbour_questions) {
    patterns.push_back("*^sil-*");
    patterns.push_back("*+u=*");
  }
  // Pattern count, one length byte per pattern (so each pattern is under 256 bytes), the pattern
  // text, then the count again, a byte of 1 per question and each question's pattern index.
  AppendUint16(patterns.size(), &encoding);
  for (const std::string& pattern : patterns) {
    encoding.push_back(static_cast<char>(pattern.size()));
  }
  for (const std::string& pattern : patterns) encoding += pattern;
  AppendUint16(patterns.size(), &encoding);
  for (size_t q = 0; q < patterns.size(); ++q) encoding.push_back(1);
  for (size_t q = 0; q < patterns.size(); ++q) AppendUint16(q, &encoding);
  std::vector<std::string> streams = TestStreams(options.voice_type);
  // Sorting by id gives dur, mcp, me, lf0, not the TestStreams order that puts dur last.
  std::sort(streams.begin(), streams.end(),
            [](const std::string& a, const std::string& b) {
              return StreamId(a) < StreamId(b);
            });
  encoding.push_back(static_cast<char>(streams.size()));
  const std::string record = TreeRecord();
  for (const std::string& stream : streams) {
    encoding.push_back(static_cast<char>(StreamId(stream)));
    // One duration tree and one tree per state elsewhere, as TreesText writes them.
    const int trees = stream == "dur" ? 1 : options.states;
    AppendUint16(trees, &encoding);
    std::string split_record = record;
    // Same splits as TreesText: "a" after "sil" takes PDF 3 for duration, and "a" before "u" takes
    // PDF 4 for spectra.
    if (options.neighbour_questions && stream == "dur") {
      split_record = TreeRecord(left_sil, 2);
    } else if (options.neighbour_questions && stream == "mcp") {
      split_record = TreeRecord(right_u, 3);
    }
    for (int t = 0; t < trees; ++t) encoding += split_record;
  }
  std::string out;
  // The size counts the encoding only, not itself or the padding after it.
  AppendUint32(static_cast<uint32_t>(encoding.size()), &out);
  out += encoding;
  PadTo4(&out);
  return out;
}

std::string CompressedModels(const VoiceOptions& options, int compression) {
  std::string out = PaddedLine(OpeningTag("MODELS"));
  AppendInt32(options.states, &out);
  // This fixed order matches the ascending stream ids of the compact trees.
  const std::vector<std::string> order = {"dur", "mcp", "me", "lf0"};
  for (const std::string& stream : order) {
    if (stream == "me" && options.voice_type == 0) continue;
    const TestPool pool = PoolOf(stream, options);
    // 3 is lossless, 1 is the wide 16-bit form, and any other value, 2 included, is the 8-bit
    // form.
    if (compression == 3) {
      const size_t body = out.size();
      AppendLosslessPool(pool, options.states, &out);
      while ((out.size() - body) % 4 != 0) out.push_back('\0');
    } else {
      AppendQuantizedPool(pool, options.states, compression == 1, &out);
    }
    if (stream == "lf0") AppendVoicing(pool, &out);
  }
  return out + PaddedLine(ClosingTag("MODELS"));
}

// Type 0 returns the flexible voice unchanged, GLOSS-WAY2 header included.
BaseVoiceFile VoiceOfType(const VoiceOptions& options, int compression) {
  BaseVoiceFile voice = FlexibleVoice(options);
  if (compression == 0) return voice;
  voice.header_line = "GLOSS-WAY3\r\n";
  voice.compression.text = std::to_string(compression);
  voice.trees_and_models =
      CompactTrees(options) + CompressedModels(options, compression);
  return voice;
}

}  // namespace hmm_test_voice
}  // namespace lyrra
}  // namespace speech
