/*
 * Wraps an HTS_Engine so the tests can read the peer's tree choices and generated parameters. Load
 * initializes the engine and loads a single voice, then fixes beta, the MSD threshold and both GV
 * weights; the destructor clears it. Run first asks the model set for each label's duration PDF
 * and each state's PDFs in streams 0 and 1. It then generates the state sequence and, when asked,
 * the parameter sequences, and copies them into PeerRun. At the end it refreshes the engine so the
 * next Run starts empty.
 */
#include "tools/hts_voice_convert/peer/hts_peer.h"

#include <cstddef>

#include "HTS_engine.h"

// Exported by the library, not declared in its public header: the tree
// leaves the peer picks.
extern "C" {
void HTS_ModelSet_get_duration_index(HTS_ModelSet* ms, size_t voice_index,
                                     const char* string, size_t* tree_index,
                                     size_t* pdf_index);
void HTS_ModelSet_get_parameter_index(HTS_ModelSet* ms, size_t voice_index,
                                      size_t stream_index, size_t state_index,
                                      const char* string, size_t* tree_index,
                                      size_t* pdf_index);
}

namespace speech {
namespace lyrra {
namespace hts_voice_convert {
namespace {

// The peer's trees count states from 2.
constexpr size_t kFirstState = 2;

}  // namespace

// Keeping HTS_Engine inside a private struct keeps HTS_engine.h out of the header.
struct HtsPeer::Engine {
  HTS_Engine engine;
};

std::unique_ptr<HtsPeer> HtsPeer::Load(const std::string& voice_path) {
  auto engine = std::make_unique<Engine>();
  HTS_Engine_initialize(&engine->engine);
  std::string path = voice_path;
  // HTS_Engine_load takes non-const char pointers, so a mutable copy of the path is passed.
  char* voices[] = {&path[0]};
  if (!HTS_Engine_load(&engine->engine, voices, 1)) {
    // Clears on failure so that anything set up by the partial load is released before null is
    // returned.
    HTS_Engine_clear(&engine->engine);
    return nullptr;
  }
  HTS_Engine_set_beta(&engine->engine, 0.0);
  HTS_Engine_set_msd_threshold(&engine->engine, 1, 0.5);
  HTS_Engine_set_gv_weight(&engine->engine, 0, 1.0);
  HTS_Engine_set_gv_weight(&engine->engine, 1, 1.0);
  return std::unique_ptr<HtsPeer>(new HtsPeer(std::move(engine)));
}

HtsPeer::HtsPeer(std::unique_ptr<Engine> engine)
    : engine_(std::move(engine)) {}

HtsPeer::~HtsPeer() { HTS_Engine_clear(&engine_->engine); }

int HtsPeer::states() const {
  return static_cast<int>(HTS_Engine_get_nstate(&engine_->engine));
}

bool HtsPeer::Run(const std::vector<std::string>& labels, bool trajectories,
                  PeerRun* run) {
  HTS_Engine* engine = &engine_->engine;
  *run = PeerRun();
  const size_t states = HTS_Engine_get_nstate(engine);
  for (const std::string& label : labels) {
    size_t tree = 0;
    size_t pdf = 0;
    HTS_ModelSet_get_duration_index(&engine->ms, 0, label.c_str(), &tree,
                                    &pdf);
    run->duration_pdfs.push_back(static_cast<int>(pdf));
    for (size_t s = 0; s < states; ++s) {
      // Stream 0 is queried for the mel-cepstral PDFs and stream 1 for log F0. Loop state s is
      // passed as tree state s + 2, so s = 0 asks for state 2.
      HTS_ModelSet_get_parameter_index(&engine->ms, 0, 0, s + kFirstState,
                                       label.c_str(), &tree, &pdf);
      run->mcp_pdfs.push_back(static_cast<int>(pdf));
      HTS_ModelSet_get_parameter_index(&engine->ms, 0, 1, s + kFirstState,
                                       label.c_str(), &tree, &pdf);
      run->lf0_pdfs.push_back(static_cast<int>(pdf));
    }
  }
  // The copies give the library call writable char buffers and leave the caller's labels
  // untouched.
  std::vector<std::string> copies = labels;
  std::vector<char*> lines;
  for (std::string& line : copies) lines.push_back(&line[0]);
  bool ok = HTS_Engine_generate_state_sequence_from_strings(
      engine, lines.data(), lines.size());
  if (ok) {
    for (size_t s = 0; s < HTS_Engine_get_total_state(engine); ++s) {
      run->state_durations.push_back(
          static_cast<int>(HTS_Engine_get_state_duration(engine, s)));
    }
  }
  // Without trajectories only the state sequence is needed, so parameter generation is skipped and
  // ok keeps its value.
  ok = ok && (!trajectories || HTS_Engine_generate_parameter_sequence(engine));
  if (ok && trajectories) {
    // Read from the generated streams, without vocoding: the log-F0
    // stream holds only the voiced frames, in order.
    const HTS_PStream& mcp = engine->pss.pstream[0];
    const HTS_PStream& lf0 = engine->pss.pstream[1];
    size_t voiced = 0;
    for (size_t t = 0; t < engine->pss.total_frame; ++t) {
      run->mcp.emplace_back(mcp.par[t], mcp.par[t] + mcp.vector_length);
      // The check voiced < lf0.length stops reads past the voiced rows. For example, frames
      // flagged 1, 0, 1 read lf0 rows 0 and 1, and the middle frame gets 0.0.
      const bool is_voiced = lf0.msd_flag[t] && voiced < lf0.length;
      run->voiced.push_back(is_voiced);
      run->lf0.push_back(is_voiced ? lf0.par[voiced++][0] : 0.0);
    }
  }
  // Refresh runs whether or not generation succeeded, so a failed Run leaves no state behind for
  // the next one.
  HTS_Engine_refresh(engine);
  return ok;
}

}  // namespace hts_voice_convert
}  // namespace lyrra
}  // namespace speech
