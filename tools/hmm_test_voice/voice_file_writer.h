// Byte-level pieces of an HMM voice file, written without the engine so
// that tests can check the engine's readers against an independent writer:
// little-endian values, padded lines, text sections and the binary
// payloads of the base sections. Every piece is a plain string, so a test
// can damage any field before putting a file together.

#ifndef TOOLS_HMM_TEST_VOICE_VOICE_FILE_WRITER_H_
#define TOOLS_HMM_TEST_VOICE_VOICE_FILE_WRITER_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace speech {
namespace lyrra {
namespace hmm_test_voice {

void AppendUint32(uint32_t value, std::string* out);
void AppendInt32(int32_t value, std::string* out);
void AppendUint64(uint64_t value, std::string* out);
void AppendFloat(float value, std::string* out);
void AppendDouble(double value, std::string* out);
// Zero bytes up to a multiple of 4 of the text's length.
void PadTo4(std::string* out);

std::string OpeningTag(const std::string& name);
std::string ClosingTag(const std::string& name);
// 3 to 6 blanks, the line and a line feed: a multiple of 4 bytes.
std::string PaddedLine(const std::string& line);
// Blanks, "<NAME>\n", the text, "\n</NAME>", a line feed: a multiple of 4.
std::string TextSection(const std::string& name, const std::string& text);
// "%.3f" in the C locale.
std::string FloatText(double value);

// One window per row: "%d " with the row's length, then "%f " per value,
// then a line feed.
std::string WindowText(const std::vector<std::vector<double>>& windows);
// Static, delta and delta-delta windows, or the static one alone.
std::vector<std::vector<double>> StandardWindows(int count);

// A GV payload: `dimension` (any value, for damaged forms), then the means
// and variances as given.
std::string GvPayload(int32_t dimension, const std::vector<double>& means,
                      const std::vector<double>& variances);

// A regression-class map payload: total size (plus `size_error`), the trie
// image of the keys with its size and padding, the packed classes in key-id
// order. Empty when the keys cannot be built.
std::string RegressionClassMapPayload(
    const std::vector<std::pair<std::string, uint16_t>>& entries,
    int size_error = 0);

}  // namespace hmm_test_voice
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_HMM_TEST_VOICE_VOICE_FILE_WRITER_H_
