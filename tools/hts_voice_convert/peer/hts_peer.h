// The peer engine (libHTSEngine) on full-context labels, driven as
// festival drives it: no postfilter (beta 0), MSD threshold 0.5, GV
// weights 1, durations from the duration model. Gives what the stage by
// stage comparison with the "hmm" synthesizer needs: every state's PDF
// indices, the state durations and the generated trajectories.

#ifndef TOOLS_HTS_VOICE_CONVERT_PEER_HTS_PEER_H_
#define TOOLS_HTS_VOICE_CONVERT_PEER_HTS_PEER_H_

#include <memory>
#include <string>
#include <vector>

namespace speech {
namespace lyrra {
namespace hts_voice_convert {

struct PeerRun {
  // Per label, the 1-based duration PDF.
  std::vector<int> duration_pdfs;
  // Per label and state (label * states + state), the 1-based PDFs of
  // the mel-cepstral and log-F0 trees.
  std::vector<int> mcp_pdfs;
  std::vector<int> lf0_pdfs;
  // Frames per state, in the same order.
  std::vector<int> state_durations;
  // Per frame, when asked for: the mel-cepstrum, the log F0 (0 when
  // unvoiced) and whether it is voiced.
  std::vector<std::vector<double>> mcp;
  std::vector<double> lf0;
  std::vector<bool> voiced;
};

class HtsPeer {
 public:
  // Null when the voice does not load.
  static std::unique_ptr<HtsPeer> Load(const std::string& voice_path);
  ~HtsPeer();
  HtsPeer(const HtsPeer&) = delete;
  HtsPeer& operator=(const HtsPeer&) = delete;

  int states() const;
  // The PDFs and durations of the labels, and with `trajectories` the
  // generated parameters. False when the peer refuses the labels.
  bool Run(const std::vector<std::string>& labels, bool trajectories,
           PeerRun* run);

 private:
  struct Engine;
  explicit HtsPeer(std::unique_ptr<Engine> engine);
  std::unique_ptr<Engine> engine_;
};

}  // namespace hts_voice_convert
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_HTS_VOICE_CONVERT_PEER_HTS_PEER_H_
