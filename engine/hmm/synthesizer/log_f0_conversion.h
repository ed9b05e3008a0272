// The F0 in Hz of one generated log-F0 value: the inverse Box-Cox
// transform (the natural exponential for lambda 0), then the control
// parameters' scaling. Shared by the two HMM synthesizers.

#ifndef ENGINE_HMM_SYNTHESIZER_LOG_F0_CONVERSION_H_
#define ENGINE_HMM_SYNTHESIZER_LOG_F0_CONVERSION_H_

namespace speech {
namespace lyrra {
namespace hmm {

// f0 = (lambda x + 1)^(1 / lambda), or exp(x) for lambda 0, then
// f0 * multiply + add in single precision. A negative or non-finite result
// is 0, unvoiced: the pulse train would be NaN.
float LogF0ToF0(float x, float lambda, float multiply, float add);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_LOG_F0_CONVERSION_H_
