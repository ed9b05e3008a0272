/*
 * Serializes pieces of a voice file into strings. It writes fixed-width little-endian integers and
 * float bit patterns, blank-padded lines and tagged text sections whose lengths are multiples of
 * 4, and numeric text for windows and alpha. It also builds two binary payloads: GV statistics,
 * and a regression-class map made of a trie image followed by a packed class array. Callers
 * concatenate the pieces in file order.
 */
#include "tools/hmm_test_voice/voice_file_writer.h"

#include <cstdio>
#include <cstring>

#include "base/marisa_trie.h"
#include "util/bits/shrunk_array.h"

namespace speech {
namespace lyrra {
namespace hmm_test_voice {
namespace {

// Least significant byte first: 0x01020304 over 4 bytes gives 04 03 02 01.
void AppendLittleEndian(uint64_t value, int bytes, std::string* out) {
  for (int i = 0; i < bytes; ++i) {
    out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

std::string Blanks(size_t length) {
  // At least 3 blanks, plus enough to make length + blanks + 1 a multiple of 4 once a line feed is
  // added. Length 4 gets 3 (8 bytes in all), length 5 gets 6, and length 7 gets 4 (12 bytes each).
  return std::string(3 + (4 - length % 4) % 4, ' ');
}

}  // namespace

void AppendUint32(uint32_t value, std::string* out) {
  AppendLittleEndian(value, 4, out);
}

void AppendInt32(int32_t value, std::string* out) {
  // The cast keeps the two's-complement bits, so -1 is written as FF FF FF FF.
  AppendLittleEndian(static_cast<uint32_t>(value), 4, out);
}

void AppendUint64(uint64_t value, std::string* out) {
  AppendLittleEndian(value, 8, out);
}

void AppendFloat(float value, std::string* out) {
  uint32_t bits;
  // memcpy takes the raw bit pattern of the float.
  memcpy(&bits, &value, sizeof(bits));
  AppendLittleEndian(bits, 4, out);
}

void AppendDouble(double value, std::string* out) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof(bits));
  AppendLittleEndian(bits, 8, out);
}

void PadTo4(std::string* out) {
  // Appends nothing when the size is already a multiple of 4.
  out->append((4 - out->size() % 4) % 4, '\0');
}

std::string OpeningTag(const std::string& name) { return "<" + name + ">"; }

std::string ClosingTag(const std::string& name) { return "</" + name + ">"; }

std::string PaddedLine(const std::string& line) {
  return Blanks(line.size()) + line + "\n";
}

std::string TextSection(const std::string& name, const std::string& text) {
  const std::string block =
      OpeningTag(name) + "\n" + text + "\n" + ClosingTag(name);
  // Padding is sized on the whole block. For "COMPRESSION" with text "0", the 30-byte block gets 5
  // blanks, and the line feed brings the total to 36.
  return Blanks(block.size()) + block + "\n";
}

std::string FloatText(double value) {
  char text[64];
  // Three decimals, so 0.42 becomes "0.420".
  snprintf(text, sizeof(text), "%.3f", value);
  return text;
}

std::string WindowText(const std::vector<std::vector<double>>& windows) {
  std::string text;
  char number[64];
  for (const std::vector<double>& window : windows) {
    snprintf(number, sizeof(number), "%d ", static_cast<int>(window.size()));
    text += number;
    for (double c : window) {
      // "%f" gives six decimals, so -0.5 becomes "-0.500000 ".
      snprintf(number, sizeof(number), "%f ", c);
      text += number;
    }
    text += "\n";
  }
  return text;
}

std::vector<std::vector<double>> StandardWindows(int count) {
  std::vector<std::vector<double>> windows = {
      {1.0}, {-0.5, 0.0, 0.5}, {1.0, -2.0, 1.0}};
  // A count below 3 drops the later windows; a count above 3 appends empty windows.
  windows.resize(count);
  return windows;
}

std::string GvPayload(int32_t dimension, const std::vector<double>& means,
                      const std::vector<double>& variances) {
  std::string out;
  // The dimension is written as given, unchecked against the vector sizes; dimension 3 with three
  // means and three variances gives 4 + 6 * 8 = 52 bytes.
  AppendInt32(dimension, &out);
  for (double v : means) AppendDouble(v, &out);
  for (double v : variances) AppendDouble(v, &out);
  return out;
}

std::string RegressionClassMapPayload(
    const std::vector<std::pair<std::string, uint16_t>>& entries,
    int size_error) {
  std::vector<std::string> keys;
  for (const auto& entry : entries) keys.push_back(entry.first);
  std::unique_ptr<MarisaTrie> trie = TryMarisaBuild(keys, 5);
  std::string image;
  // Returns an empty payload when the trie cannot be built or written.
  if (trie == nullptr || !TryMarisaWrite(*trie, &image)) return "";
  // Classes are indexed by the trie's key id. A key listed twice keeps its last class, and ids
  // without an entry stay 0.
  std::vector<uint16_t> classes(MarisaTrieNumKeys(*trie), 0);
  for (const auto& entry : entries) {
    classes[TryMarisaLookup(*trie, entry.first)] = entry.second;
  }
  std::string body;
  AppendUint32(image.size(), &body);
  body += image;
  // Aligns the fields that follow the variable-length image to 4 bytes.
  PadTo4(&body);
  uint64_t key[2] = {0, 0};
  std::vector<uint64_t> words;
  // Build is skipped for an empty class list, so the word count written is 0.
  if (!classes.empty()) {
    ShrunkArray::Build(classes.data(), classes.size(), 3, key, &words);
  }
  AppendUint64(key[0], &body);
  AppendUint64(key[1], &body);
  AppendUint32(words.size(), &body);
  for (uint64_t word : words) AppendUint64(word, &body);
  std::string out;
  // The total counts its own 4 bytes plus the body; size_error shifts it to make damaged forms.
  AppendUint32(4 + body.size() + size_error, &out);
  return out + body;
}

}  // namespace hmm_test_voice
}  // namespace lyrra
}  // namespace speech
