/*
 * Builds a small .htsvoice as one string: header lines, then a [POSITION] block of byte ranges,
 * then a [DATA] block of binary PDFs, text trees and window lines. Every data section goes through
 * one DataBuilder, which appends it and returns its inclusive byte range, so each position counts
 * from the first byte after "[DATA]\n". PdfSection and GvSection write int32 leaf counts followed
 * by floats, and Trees writes the question and the per-state trees as text.
 */
#include "tools/hts_voice_convert/synthetic_htsvoice.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "tools/hmm_test_voice/voice_file_writer.h"

namespace speech {
namespace lyrra {
namespace hts_voice_convert {
namespace {

using hmm_test_voice::AppendFloat;

// `states` trees of PDFs of `dimension` means and variances: all counts
// (2 each) first. Means count up from `base`, variances are 0.5 on.
std::string PdfSection(int states, int dimension, bool msd, float base) {
  std::string out;
  for (int s = 0; s < states; ++s) hmm_test_voice::AppendInt32(2, &out);
  for (int s = 0; s < states; ++s) {
    for (int k = 0; k < 2; ++k) {
      for (int d = 0; d < dimension; ++d) {
        // With base 1, state 1, leaf 1 and d 2, the mean is 1 + 100 + 10 + 2 = 113, so a value
        // shows where it was written.
        AppendFloat(base + 100.0f * s + 10.0f * k + d, &out);
      }
      for (int d = 0; d < dimension; ++d) AppendFloat(0.5f + d, &out);
      // The MSD weight follows each leaf's variances: 0.9 for the first leaf and 0.2 for the
      // second.
      if (msd) AppendFloat(k == 0 ? 0.9f : 0.2f, &out);
    }
  }
  return out;
}

// Writes one count of 2 leaves, then for each leaf the means leaf + 0.25 times d and the variances
// 2 + d; with dimension 3, leaf 1 gives means 1, 1.25, 1.5 and variances 2, 3, 4.
std::string GvSection(int dimension) {
  std::string out;
  hmm_test_voice::AppendInt32(2, &out);
  for (int leaf = 0; leaf < 2; ++leaf) {
    for (int d = 0; d < dimension; ++d) AppendFloat(leaf + 0.25f * d, &out);
    for (int d = 0; d < dimension; ++d) AppendFloat(2.0f + d, &out);
  }
  return out;
}

std::string Trees(const std::string& prefix, int count) {
  std::string text = "QS C-a { \"*-a+*\",\"*-aa+*\" }\n";
  // Trees are numbered from state 2, so a count of 5 writes trees [2] to [6].
  for (int s = 2; s < count + 2; ++s) {
    const std::string leaf = "\"" + prefix + "_s" + std::to_string(s) + "_";
    // Node 0 asks C-a; for prefix "mcp" and state 2 the line reads 0 C-a "mcp_s2_2" "mcp_s2_1".
    text += "\n{*}[" + std::to_string(s) + "]\n{\n   0 C-a " + leaf +
            "2\" " + leaf + "1\"\n}\n";
  }
  return text;
}

class DataBuilder {
 public:
  // Appends a section and returns its "first-last" position.
  std::string Add(const std::string& bytes) {
    const size_t first = data_.size();
    data_ += bytes;
    // The range is inclusive: a first section of 10 bytes gives "0-9", and the next section starts
    // at 10.
    return std::to_string(first) + "-" + std::to_string(data_.size() - 1);
  }
  const std::string& data() const { return data_; }

 private:
  std::string data_;
};

}  // namespace

std::string SyntheticHtsVoice(bool gv) {
  const int states = kSyntheticStates;
  DataBuilder data;
  std::string duration;
  hmm_test_voice::AppendInt32(2, &duration);
  for (int k = 0; k < 2; ++k) {
    // Duration means are 3 + leaf + state (leaf 1, state 4 gives 8), and every variance is 1.5.
    for (int s = 0; s < states; ++s) AppendFloat(3.0f + k + s, &duration);
    for (int s = 0; s < states; ++s) AppendFloat(1.5f, &duration);
  }
  const std::string duration_pdf = data.Add(duration);
  const std::string duration_tree = data.Add(Trees("dur", 1));
  const char* const kWindows[] = {"1 1.0\n", "3 -0.5 0.0 0.5\n",
                                  "3 1.0 -2.0 1.0\n"};
  std::string windows[2];
  for (std::string& stream : windows) {
    for (const char* window : kWindows) {
      stream += (stream.empty() ? "" : ",") + data.Add(window);
    }
  }
  const std::string mcp_pdf =
      data.Add(PdfSection(states, 3 * kSyntheticMcpLength, false, 1.0f));
  const std::string lf0_pdf = data.Add(PdfSection(states, 3, true, 5.0f));
  const std::string mcp_tree = data.Add(Trees("mcp", states));
  const std::string lf0_tree = data.Add(Trees("lf0", states));
  const std::string use_gv = gv ? "1" : "0";
  std::string gv_positions;
  if (gv) {
    gv_positions = "GV_PDF[MCP]:" + data.Add(GvSection(kSyntheticMcpLength)) +
                   "\nGV_PDF[LF0]:" + data.Add(GvSection(1)) +
                   "\nGV_TREE[MCP]:" + data.Add(Trees("gv_mgc", 1)) +
                   "\nGV_TREE[LF0]:" + data.Add(Trees("gv_lf0", 1)) + "\n";
  }
  // NUM_STATES and VECTOR_LENGTH[MCP] are literals here, so any change to kSyntheticStates or
  // kSyntheticMcpLength must be made here as well.
  return "[GLOBAL]\n"
         "HTS_VOICE_VERSION:1.0\n"
         "SAMPLING_FREQUENCY:32000\n"
         "FRAME_PERIOD:160\n"
         "NUM_STATES:5\n"
         "NUM_STREAMS:2\n"
         "STREAM_TYPE:MCP,LF0\n"
         "FULLCONTEXT_FORMAT:HTS_TTS_ENG\n"
         "FULLCONTEXT_VERSION:1.0\n"
         "GV_OFF_CONTEXT:\"*-pau+*\"\n"
         "COMMENT:\n"
         "[STREAM]\n"
         "VECTOR_LENGTH[MCP]:3\n"
         "VECTOR_LENGTH[LF0]:1\n"
         "IS_MSD[MCP]:0\n"
         "IS_MSD[LF0]:1\n"
         "NUM_WINDOWS[MCP]:3\n"
         "NUM_WINDOWS[LF0]:3\n"
         "USE_GV[MCP]:" + use_gv + "\n"
         "USE_GV[LF0]:" + use_gv + "\n"
         "OPTION[MCP]:ALPHA=0.42\n"
         "OPTION[LF0]:\n"
         "[POSITION]\n"
         "DURATION_PDF:" + duration_pdf + "\n"
         "DURATION_TREE:" + duration_tree + "\n"
         "STREAM_WIN[MCP]:" + windows[0] + "\n"
         "STREAM_WIN[LF0]:" + windows[1] + "\n"
         "STREAM_PDF[MCP]:" + mcp_pdf + "\n"
         "STREAM_PDF[LF0]:" + lf0_pdf + "\n"
         "STREAM_TREE[MCP]:" + mcp_tree + "\n"
         "STREAM_TREE[LF0]:" + lf0_tree + "\n" + gv_positions +
         "[DATA]\n" + data.data();
}

}  // namespace hts_voice_convert
}  // namespace lyrra
}  // namespace speech
