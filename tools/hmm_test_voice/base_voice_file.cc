/*
 * Turns a BaseVoiceFile into the text of a voice file, and builds a default one. Default adds one
 * window block and one GV block for each stream of the voice type, in stream order. The GV block
 * comes from the stream's static means over every sound. Render joins the header, the padded magic
 * line, the optional sections, the DSP section, trees_and_models, WINDOW-COEFFS, the optional GV
 * and regression-map sections and the closing line, in that fixed order.
 */
#include "tools/hmm_test_voice/base_voice_file.h"

#include "tools/hmm_test_voice/voice_file_writer.h"

namespace speech {
namespace lyrra {
namespace hmm_test_voice {
namespace {

// Type 0 has no mixed-excitation stream. This order is the order in which the window and GV blocks
// are written.
std::vector<std::string> StreamsOf(int voice_type) {
  if (voice_type == 0) return {"mcp", "lf0"};
  return {"mcp", "me", "lf0"};
}

// The stream's static means over every sound of the voice.
std::vector<std::vector<double>> StaticRows(const std::string& stream,
                                            int order, int bands) {
  std::vector<std::vector<double>> rows;
  for (size_t k = 0; k < PhoneSounds().size(); ++k) {
    // Row k holds the means of sound index k, so the GV statistics cover every sound.
    rows.push_back(StaticMeans(stream, static_cast<int>(k), order, bands));
  }
  return rows;
}

}  // namespace

BaseVoiceFile BaseVoiceFile::Default(int voice_type, int order, int bands) {
  BaseVoiceFile voice;
  voice.voice_type = std::to_string(voice_type);
  for (const std::string& stream : StreamsOf(voice_type)) {
    // Default always writes three windows; FlexibleVoice later rewrites these bodies for its
    // window count.
    voice.windows.push_back({stream, WindowText(StandardWindows(3))});
    const GvStatistics gv = MakeGvStatistics(StaticRows(stream, order, bands));
    // The count of GV means is passed as the payload's dimension.
    voice.global_variance.push_back(
        {stream, GvPayload(gv.means.size(), gv.means, gv.variances)});
  }
  return voice;
}

std::string BaseVoiceFile::Render() const {
  // The header line goes in unpadded; only the magic line is padded.
  std::string out = header_line + PaddedLine(magic_line);
  if (compression.present) out += TextSection("COMPRESSION", compression.text);
  if (checksum.present) out += TextSection("CHECKSUM", checksum.text);
  if (description.present) {
    out += TextSection("DESCRIPTION", description.text);
  }
  if (timestamp.present) out += TextSection("TIMESTAMP", timestamp.text);
  // The four DSP values below are always written, even when empty; only gamma and Box-Cox can be
  // dropped.
  out += PaddedLine(OpeningTag("DSP"));
  out += TextSection("VOICE-TYPE", voice_type);
  out += TextSection("SAMPLE-RATE", sample_rate);
  out += TextSection("FRAME-PERIOD", frame_period);
  out += TextSection("FREQ-WARPING", frequency_warping);
  if (gamma_stage.present) {
    out += TextSection("MGC-GAMMA-STAGE", gamma_stage.text);
  }
  if (box_cox_lambda.present) {
    out += TextSection("F0-BOX-COX-LAMBDA", box_cox_lambda.text);
  }
  out += PaddedLine(ClosingTag("DSP"));
  // Appended verbatim, with no tag or padding around it.
  out += trees_and_models;
  out += PaddedLine(OpeningTag("WINDOW-COEFFS"));
  for (const Block& block : windows) {
    out += PaddedLine(OpeningTag(block.stream)) + block.body +
           PaddedLine(ClosingTag(block.stream));
  }
  out += PaddedLine(ClosingTag("WINDOW-COEFFS"));
  // An empty list drops the whole section, tags included.
  if (!global_variance.empty()) {
    out += PaddedLine(OpeningTag("GLOBAL-VARIANCE"));
    for (const Block& block : global_variance) {
      out += PaddedLine(OpeningTag(block.stream)) + block.body +
             PaddedLine(ClosingTag(block.stream));
    }
    out += PaddedLine(ClosingTag("GLOBAL-VARIANCE"));
  }
  if (!regression_class_map.empty()) {
    out += PaddedLine(OpeningTag("REGRESSION-CLASS-MAP")) +
           regression_class_map +
           PaddedLine(ClosingTag("REGRESSION-CLASS-MAP"));
  }
  return out + PaddedLine(closing_line);
}

}  // namespace hmm_test_voice
}  // namespace lyrra
}  // namespace speech
