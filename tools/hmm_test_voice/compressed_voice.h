// The compressed forms of the synthetic voice of flexible_voice.h, written
// without the engine: its trees in the compact stored form and its PDFs as
// 16-bit or 8-bit quantised pools (with codebooks chosen here) or as
// lossless pools, the log-F0 pool followed by its voicing bits.

#ifndef TOOLS_HMM_TEST_VOICE_COMPRESSED_VOICE_H_
#define TOOLS_HMM_TEST_VOICE_COMPRESSED_VOICE_H_

#include <string>

#include "tools/hmm_test_voice/base_voice_file.h"
#include "tools/hmm_test_voice/flexible_voice.h"

namespace speech {
namespace lyrra {
namespace hmm_test_voice {

// The stored form of the compact trees: encoding size, question block,
// per stream (ascending stream id) its trees as ranked bit vectors with
// node values, padding to 4 bytes.
std::string CompactTrees(const VoiceOptions& options);

// "<MODELS>", the pool set of compression type 1 (16-bit), 2 (8-bit) or 3
// (lossless), "</MODELS>".
std::string CompressedModels(const VoiceOptions& options, int compression);

// The whole voice of that compression type, header kind 3; 0 gives the
// flexible voice.
BaseVoiceFile VoiceOfType(const VoiceOptions& options, int compression);

}  // namespace hmm_test_voice
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_HMM_TEST_VOICE_COMPRESSED_VOICE_H_
