// Reads a .htsvoice file (version 1.0): the [GLOBAL] and [STREAM] keys,
// the [POSITION] byte ranges and, from the [DATA] section they point
// into, the duration and stream PDFs, the delta windows, the GV PDFs and
// the decision trees as text.
//
//   HtsVoice voice;
//   std::string error;
//   if (!ReadHtsVoice(bytes, &voice, &error)) ... one message in `error`
//
// The file is untrusted: every count, range and number is checked against
// the file before it is used, so a damaged file fails with one error.
// The tree texts are only checked to be printable text; the engine's tree
// loader parses them.

#ifndef TOOLS_HTS_VOICE_CONVERT_HTSVOICE_READER_H_
#define TOOLS_HTS_VOICE_CONVERT_HTSVOICE_READER_H_

#include <string>
#include <vector>

namespace speech {
namespace lyrra {
namespace hts_voice_convert {

// The PDFs of one state of a model: pdfs[k] holds PDF k + 1 as the means
// of every window's coefficients, then their variances, then (MSD
// streams only) the weight of the voiced space.
using HtsStatePdfs = std::vector<std::vector<float>>;

// One leaf of a GV tree: mean and precision-like second vector, as stored.
struct HtsGvPdf {
  std::vector<double> means;
  std::vector<double> variances;
};

struct HtsStream {
  std::string name;  // as in STREAM_TYPE, e.g. "MCP"
  int vector_length = 0;
  bool msd = false;
  bool use_gv = false;
  std::string option;  // e.g. "ALPHA=0.45"
  // Each window's coefficients, centre in the middle.
  std::vector<std::vector<double>> windows;
  std::vector<HtsStatePdfs> states;  // one per emitting state
  std::string tree_text;
  std::vector<HtsGvPdf> gv_pdfs;  // empty without GV_PDF
  std::string gv_tree_text;
};

struct HtsVoice {
  int sample_rate = 0;
  int frame_period = 0;
  int num_states = 0;
  std::string fullcontext_format;
  std::string gv_off_context;
  // duration_pdfs[k]: PDF k + 1, the mean of every state, then their
  // variances.
  std::vector<std::vector<float>> duration_pdfs;
  std::string duration_tree_text;
  std::vector<HtsStream> streams;  // in STREAM_TYPE order
};

// False with a message naming the first problem.
bool ReadHtsVoice(const std::string& bytes, HtsVoice* voice,
                  std::string* error);

// The stream of that STREAM_TYPE name; null when absent.
const HtsStream* FindStream(const HtsVoice& voice, const std::string& name);

// The number after "ALPHA=" in a stream option; false without one.
bool OptionAlpha(const std::string& option, double* alpha);

}  // namespace hts_voice_convert
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_HTS_VOICE_CONVERT_HTSVOICE_READER_H_
