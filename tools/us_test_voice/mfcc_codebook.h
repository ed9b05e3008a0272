// The test voice's MFCC codebook: 8 entries of 13 coefficients, the
// centroids of one MFCC frame from the middle of every phone of the 16 kHz
// recordings. Everything is deterministic.

#ifndef TOOLS_US_TEST_VOICE_MFCC_CODEBOOK_H_
#define TOOLS_US_TEST_VOICE_MFCC_CODEBOOK_H_

#include <vector>

#include "tools/us_test_voice/recordings.h"

namespace speech {
namespace lyrra {
namespace us_test_voice {

constexpr int kMfccOrder = 13;
constexpr int kCodebookSize = 8;

typedef std::vector<float> MfccFrame;  // kMfccOrder values

// The MFCCs of the 25 ms of `recording` centred on sample `centre` (zero
// outside the recording): Hamming window, power spectrum, 26 mel bands,
// log10 (floored at -4), orthonormal DCT-II.
MfccFrame MfccAt(const Recording& recording, int centre);

// One frame from the middle of every phone label of the recordings.
std::vector<MfccFrame> PhoneMiddleFrames(
    const std::vector<Recording>& recordings);

// The test voice's codebook: k-means over PhoneMiddleFrames of the 16 kHz
// recordings, started from frames chosen farthest from each other.
std::vector<MfccFrame> MakeMfccCodebook();

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_US_TEST_VOICE_MFCC_CODEBOOK_H_
