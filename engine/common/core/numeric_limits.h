#ifndef ENGINE_COMMON_CORE_NUMERIC_LIMITS_H_
#define ENGINE_COMMON_CORE_NUMERIC_LIMITS_H_

#include <cstdint>
#include <limits>

namespace speech {
namespace lyrra {

// Limits of the basic numeric types. The smallest float and double are the
// smallest positive normal values, not the most negative ones.
constexpr float kMaxFloat = std::numeric_limits<float>::max();
constexpr float kMinFloat = std::numeric_limits<float>::min();
constexpr float kFloatInfinity = std::numeric_limits<float>::infinity();
constexpr double kMaxDouble = std::numeric_limits<double>::max();
constexpr double kMinDouble = std::numeric_limits<double>::min();
constexpr double kDoubleInfinity = std::numeric_limits<double>::infinity();
constexpr int16_t kMaxInt16 = INT16_MAX;
constexpr int16_t kMinInt16 = INT16_MIN;
constexpr uint16_t kMaxUInt16 = UINT16_MAX;
constexpr uint16_t kMinUInt16 = 0;
constexpr int32_t kMaxInt32 = INT32_MAX;
constexpr int32_t kMinInt32 = INT32_MIN;
constexpr uint32_t kMaxUInt32 = UINT32_MAX;
constexpr uint32_t kMinUInt32 = 0;

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_NUMERIC_LIMITS_H_
