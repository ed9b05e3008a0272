/*
 * Converts a parsed voice with exactly the streams MCP and LF0 into voice-file bytes. Stream
 * shapes, the GV setting and ALPHA are checked first. The code then fills a BaseVoiceFile from
 * Default(0) with header values, window text and optional GV blocks. Last comes a trees-and-models
 * section: the trees as tagged text, followed by binary duration and stream PDF pools. Any refusal
 * goes through Fail and leaves the bytes untouched.
 */
#include "tools/hts_voice_convert/flexible_voice_file.h"

#include <cstdint>
#include <cstring>

#include "tools/hmm_test_voice/base_voice_file.h"
#include "tools/hmm_test_voice/voice_file_writer.h"
#include "tools/hts_voice_convert/error_report.h"

namespace speech {
namespace lyrra {
namespace hts_voice_convert {
namespace {

using hmm_test_voice::AppendInt32;

using hmm_test_voice::AppendFloat;

// Tags without blank padding, unlike TextSection; each block ends in a line feed.
std::string TreeBlock(const std::string& stream, const std::string& text) {
  return "<" + stream + ">\n" + text + "\n</" + stream + ">\n";
}

// Per state its PDF count, then the PDFs; a log-F0 PDF per dimension as
// mean, variance, voiced and unvoiced weight.
void AppendStreamPool(const HtsStream& stream, std::string* out) {
  // Static coefficients times windows: 25 coefficients with 3 windows give 75, and LF0's single
  // coefficient with 3 windows gives 3.
  const int dimension =
      stream.vector_length * static_cast<int>(stream.windows.size());
  // Every state's PDF count comes before any PDF, so a reader knows the pool sizes first.
  AppendInt32(dimension, out);
  for (const HtsStatePdfs& pdfs : stream.states) {
    AppendInt32(static_cast<int32_t>(pdfs.size()), out);
  }
  for (const HtsStatePdfs& pdfs : stream.states) {
    for (const std::vector<float>& pdf : pdfs) {
      if (!stream.msd) {
        // Plain PDFs are written exactly as stored.
        for (float value : pdf) AppendFloat(value, out);
        continue;
      }
      // An MSD PDF holds the dimension means, then the dimension variances, then the voiced weight
      // at index 2 * dimension, so it needs at least 2 * dimension + 1 values.
      const float voiced = pdf[2 * dimension];
      // Output interleaves four floats per dimension, so a dimension of 3 yields 12 floats per
      // PDF.
      for (int d = 0; d < dimension; ++d) {
        AppendFloat(pdf[d], out);
        AppendFloat(pdf[dimension + d], out);
        AppendFloat(voiced, out);
        AppendFloat(1.0f - voiced, out);
      }
    }
  }
}

bool GvBlock(const HtsStream& stream, const char* name, int leaf,
             hmm_test_voice::BaseVoiceFile::Block* block,
             std::string* error) {
  // Leaves are numbered from 1; 0 or a leaf past the end is refused.
  if (leaf < 1 || static_cast<size_t>(leaf) > stream.gv_pdfs.size()) {
    return Fail("No GV leaf " + std::to_string(leaf) + " in " + stream.name,
                error);
  }
  const HtsGvPdf& pdf = stream.gv_pdfs[leaf - 1];
  block->stream = name;
  block->body = hmm_test_voice::GvPayload(
      static_cast<int32_t>(pdf.means.size()), pdf.means, pdf.variances);
  return true;
}

}  // namespace

bool FlexibleVoiceFile(const HtsVoice& voice,
                       const ConversionOptions& options, std::string* bytes,
                       std::string* error) {
  const HtsStream* mcp = FindStream(voice, "MCP");
  const HtsStream* lf0 = FindStream(voice, "LF0");
  // Exactly two streams are accepted, and both names must be found.
  if (voice.streams.size() != 2 || mcp == nullptr || lf0 == nullptr) {
    return Fail("Expected the streams MCP and LF0", error);
  }
  if (mcp->msd || !lf0->msd || lf0->vector_length != 1) {
    return Fail("Expected a plain MCP and an MSD LF0 of one coefficient",
                error);
  }
  if (mcp->use_gv != lf0->use_gv) {
    return Fail("Expected GV in both streams or in neither", error);
  }
  double alpha = 0.0;
  // MCP's option text supplies the warping alpha written to the header.
  if (!OptionAlpha(mcp->option, &alpha)) {
    return Fail("No ALPHA option in MCP", error);
  }

  hmm_test_voice::BaseVoiceFile file =
      hmm_test_voice::BaseVoiceFile::Default(0);
  file.voice_type = "0";
  file.sample_rate = std::to_string(voice.sample_rate);
  file.frame_period = std::to_string(voice.frame_period);
  file.frequency_warping = hmm_test_voice::FloatText(alpha);
  file.gamma_stage = {true, "0"};
  file.box_cox_lambda = {true, "0.000"};
  file.windows = {{"mcp", hmm_test_voice::WindowText(mcp->windows)},
                  {"lf0", hmm_test_voice::WindowText(lf0->windows)}};
  // Cleared first, so that only GV blocks built here appear, and none when GV is off.
  file.global_variance.clear();
  if (mcp->use_gv) {
    file.global_variance.resize(2);
    // Short-circuits: LF0 is not tried when the MCP leaf fails, and the error text holds that
    // first failure.
    if (!GvBlock(*mcp, "mcp", options.mcp_gv_leaf,
                 &file.global_variance[0], error) ||
        !GvBlock(*lf0, "lf0", options.lf0_gv_leaf,
                 &file.global_variance[1], error)) {
      return false;
    }
  }

  std::string text = "<TREES>\n" + TreeBlock("mcp", mcp->tree_text) +
                     TreeBlock("lf0", lf0->tree_text) +
                     TreeBlock("dur", voice.duration_tree_text) +
                     "</TREES>\n";
  std::string models =
      hmm_test_voice::PaddedLine(hmm_test_voice::OpeningTag("MODELS"));
  // Binary after the padded opening tag: state count, duration PDF count, then the duration
  // values.
  AppendInt32(voice.num_states, &models);
  AppendInt32(static_cast<int32_t>(voice.duration_pdfs.size()), &models);
  // Both orders are the state means, then their variances.
  for (const std::vector<float>& pdf : voice.duration_pdfs) {
    for (float value : pdf) AppendFloat(value, &models);
  }
  AppendStreamPool(*mcp, &models);
  AppendStreamPool(*lf0, &models);
  models += hmm_test_voice::PaddedLine(hmm_test_voice::ClosingTag("MODELS"));
  file.trees_and_models = text + models;
  *bytes = file.Render();
  return true;
}

}  // namespace hts_voice_convert
}  // namespace lyrra
}  // namespace speech
