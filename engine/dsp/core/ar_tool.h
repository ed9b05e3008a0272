// Linear-prediction analysis and noise resynthesis of speech, and a
// spectral envelope estimated through quasi-harmonics.
//
// Conventions shared by every routine: the inverse filter is
// A(z) = 1 + a1 z^-1 + ... + ap z^-p, rows of LPC coefficients hold
// [1, a1 .. ap], rows of reflection (PARCOR) coefficients hold [k1 .. kp],
// and the step-up recursion is a_i = k_i, a_m += k_i a_{i-m}. Analysis and
// resynthesis work in double precision, AnalyzeFrame in single precision.
// Pitch marks are strictly increasing sample indices.

#ifndef ENGINE_DSP_CORE_AR_TOOL_H_
#define ENGINE_DSP_CORE_AR_TOOL_H_

#include <vector>

namespace speech {
namespace lyrra {

class ArTool {
 public:
  ArTool() = delete;

  // Step-up recursion from k[0 .. p-1] to a[0 .. p]; p <= 0 writes a[0] = 1.
  static void ReflectionToLpc(const double* k, int p, double* a);

  // sqrt(sum x^2 / n).
  static double Rms(const double* x, int n);

  // sqrt(sum w[i] x[i]^2 / norm); 0 / norm when n <= 0.
  static double WeightedRms(const double* w, double norm, const double* x,
                            int n);

  // n standard normal values (polar method) from the noise source reseeded
  // with 814, so every call gives the same sequence.
  static void GaussianNoise(int n, double* x);

  // All-pole lattice filter of order p whose coefficients move linearly
  // from k_from (first sample) to k_to (last sample). `state` holds the p
  // backward errors of the previous sample (b_{p-1} first, b_0 last) and
  // carries over between calls. Always true.
  static bool LatticeSynthesize(const double* in, int count,
                                const double* k_from, const double* k_to,
                                int p, double* state, double* out);

  // Pitch-synchronous analysis with a Hann window of `window_length`
  // samples centred on each mark: per mark a row of p + 1 LPC coefficients
  // (when lpc is not null), the window's RMS and a row of p reflection
  // coefficients (when reflection is not null). A mark whose window leaves
  // the signal gets [1, 0, ...] and zero rows, keeps its rms entry, and
  // makes the result false; the other marks are still analysed.
  static bool AnalyzeLpc(const double* signal, const int* marks,
                         int signal_length, int window_length, int order,
                         int mark_count, double* lpc, double* rms,
                         double* reflection);

  // n samples of noise shaped by the reflection rows of the marks (the
  // coefficients interpolated between marks) whose RMS around each mark is
  // the mark's target. n must equal the mark span
  // marks[mark_count - 1] - marks[0] + 1, else the output is n zeros and
  // the result false. Consecutive marks must be at least two samples apart.
  static bool SynthesizeNoise(int n, const int* marks,
                              const double* reflection,
                              const double* target_rms, int sample_rate,
                              int order, int mark_count,
                              std::vector<double>* out);

  // The log-amplitude spectral envelope (natural log, N/2 bins of an N-point
  // spectrum, N = 1024 or 2048 for frames of 257 to 1024 samples) of
  // wave[first .. last], interpolated through the quasi-harmonic peaks of a
  // fundamental of sample_rate / period. `energy` gets the frame's
  // Hann-weighted mean square even when the analysis later fails. False
  // (with a debug message) for frames outside the wave, unsupported sizes
  // and too few or too many harmonics; the envelope is then untouched.
  static bool AnalyzeFrame(const std::vector<float>& wave, int first,
                           int last, float period, float sample_rate,
                           float* energy, std::vector<float>* envelope);

  // Smallest power of two >= n; 1 for 0.
  static unsigned NextPowerOfTwo(unsigned n);
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_DSP_CORE_AR_TOOL_H_
