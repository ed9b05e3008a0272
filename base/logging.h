// Stream logging and checks.
//
//   LOG(ERROR) << "Read: Read failed: " << name;
//   VLOG(2) << "state " << s;           // only when FLAGS_v >= 2
//   CHECK(output->empty());
//   CHECK_LE(w, width_max_) << "while packing";
//
// A statement writes its severity word ("INFO", "WARNING", "ERROR" or
// "FATAL"), ": ", its pieces and a newline to standard error. FATAL ends the
// process with exit status 1 once the line is out. A failed check is a FATAL
// statement whose text is "Check failed: " and the condition's source text;
// the comparison checks add a blank and both values, e.g.
//
//   FATAL: Check failed: w<=width_max_ 65<=64
//
// The transducer library we link ships its own logging header, which
// declares the global LogMessage and FLAGS_v and defines the same macro
// names. We include it first and replace its macros; its include guard keeps
// a later include of it from putting them back, so the checks below hold in
// every file whatever order it includes the two headers in.

#ifndef BASE_LOGGING_H_
#define BASE_LOGGING_H_

#include <fst/log.h>

#include <ostream>
#include <type_traits>

#undef LOG
#undef VLOG
#undef CHECK
#undef CHECK_EQ
#undef CHECK_NE
#undef CHECK_LT
#undef CHECK_LE
#undef CHECK_GT
#undef CHECK_GE

namespace base_logging {

// Turns a streamed statement into a void expression for the ?: in CHECK.
struct Voidify {
  void operator&(std::ostream&) {}
};

template <typename A, typename B>
constexpr bool kMixedSign = std::is_integral_v<A> && std::is_integral_v<B> &&
                            std::is_signed_v<A> != std::is_signed_v<B>;

// Compares integers of different signedness by value (-1 < 0u), where the
// built-in operators would convert the signed one to unsigned.
template <typename A, typename B>
constexpr int CompareMixedSign(A a, B b) {
  if constexpr (std::is_signed_v<A>) {
    if (a < 0) return -1;
    const auto ua = static_cast<std::make_unsigned_t<A>>(a);
    return ua < b ? -1 : (b < ua ? 1 : 0);
  } else {
    return -CompareMixedSign(b, a);
  }
}

#define BASE_LOGGING_DEFINE_CHECK_OP(name, op)                 \
  template <typename A, typename B>                            \
  constexpr bool name(const A& a, const B& b) {                \
    if constexpr (kMixedSign<A, B>) {                          \
      return CompareMixedSign(a, b) op 0;                      \
    } else {                                                   \
      return a op b;                                           \
    }                                                          \
  }
BASE_LOGGING_DEFINE_CHECK_OP(CheckEQ, ==)
BASE_LOGGING_DEFINE_CHECK_OP(CheckNE, !=)
BASE_LOGGING_DEFINE_CHECK_OP(CheckLT, <)
BASE_LOGGING_DEFINE_CHECK_OP(CheckLE, <=)
BASE_LOGGING_DEFINE_CHECK_OP(CheckGT, >)
BASE_LOGGING_DEFINE_CHECK_OP(CheckGE, >=)
#undef BASE_LOGGING_DEFINE_CHECK_OP

}  // namespace base_logging

#define LOG(severity) LogMessage(#severity).stream()

// The pieces are not evaluated when the level is above FLAGS_v.
#define VLOG(level)                         \
  ((level) > FLAGS_v) ? (void)0             \
                      : ::base_logging::Voidify() & LOG(INFO)

#define CHECK(condition)                    \
  (condition) ? (void)0                     \
              : ::base_logging::Voidify() & \
                    LOG(FATAL) << "Check failed: " #condition

// Each operand is evaluated exactly once and kept alive by the reference
// declared in its loop; the pieces streamed after the macro are evaluated
// only when the comparison fails. The loops run at most once and, unlike an
// if-else, leave an enclosing if free of a dangling else. Integers of
// different signedness compare by value.
#define BASE_LOGGING_CHECK_OP(name, op, a, b)                                \
  for (bool base_logging_check_pending = true; base_logging_check_pending;)  \
    for (const auto& base_logging_check_a = (a); base_logging_check_pending; \
         base_logging_check_pending = false)                                 \
      for (const auto& base_logging_check_b = (b);                           \
           base_logging_check_pending &&                                     \
           !::base_logging::name(base_logging_check_a, base_logging_check_b); \
           base_logging_check_pending = false)                               \
        LOG(FATAL) << "Check failed: " #a #op #b " " << base_logging_check_a \
                   << #op << base_logging_check_b

#define CHECK_EQ(a, b) BASE_LOGGING_CHECK_OP(CheckEQ, ==, a, b)
#define CHECK_NE(a, b) BASE_LOGGING_CHECK_OP(CheckNE, !=, a, b)
#define CHECK_LT(a, b) BASE_LOGGING_CHECK_OP(CheckLT, <, a, b)
#define CHECK_LE(a, b) BASE_LOGGING_CHECK_OP(CheckLE, <=, a, b)
#define CHECK_GT(a, b) BASE_LOGGING_CHECK_OP(CheckGT, >, a, b)
#define CHECK_GE(a, b) BASE_LOGGING_CHECK_OP(CheckGE, >=, a, b)

#endif  // BASE_LOGGING_H_
