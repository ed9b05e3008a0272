// Test stand-in for the base library's UTF-16 strings: 16-bit units with
// their own character traits.
#ifndef SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_STRING16_H_
#define SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_STRING16_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

namespace base {

// Unsigned, so every comparison in the traits below orders units by their unsigned value.
typedef uint16_t char16;

// The standard does not require std::char_traits for uint16_t, so this struct supplies the members
// that basic_string needs.
struct string16_char_traits {
  typedef char16 char_type;
  typedef int int_type;
  typedef std::streamoff off_type;
  typedef mbstate_t state_type;
  typedef std::fpos<state_type> pos_type;

  static void assign(char_type& c1, const char_type& c2) { c1 = c2; }
  static bool eq(const char_type& c1, const char_type& c2) { return c1 == c2; }
  static bool lt(const char_type& c1, const char_type& c2) { return c1 < c2; }
  // The first differing unit decides: {1, 5} against {1, 3} gives 1; with n of 0 the result is 0.
  static int compare(const char_type* s1, const char_type* s2, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (s1[i] != s2[i]) return s1[i] < s2[i] ? -1 : 1;
    }
    return 0;
  }
  // Counts up to the first zero unit, so the input must be zero-terminated.
  static size_t length(const char_type* s) {
    size_t i = 0;
    while (s[i]) ++i;
    return i;
  }
  static const char_type* find(const char_type* s, size_t n,
                               const char_type& a) {
    for (size_t i = 0; i < n; ++i) {
      if (s[i] == a) return s + i;
    }
    return nullptr;
  }
  // memmove allows overlapping ranges; with n of 0 no memory function is called and s1 comes back.
  static char_type* move(char_type* s1, const char_type* s2, size_t n) {
    return n ? static_cast<char_type*>(memmove(s1, s2, n * sizeof(char_type))) : s1;
  }
  // memcpy requires the two ranges not to overlap.
  static char_type* copy(char_type* s1, const char_type* s2, size_t n) {
    return n ? static_cast<char_type*>(memcpy(s1, s2, n * sizeof(char_type))) : s1;
  }
  static char_type* assign(char_type* s, size_t n, char_type a) {
    for (size_t i = 0; i < n; ++i) s[i] = a;
    return s;
  }
  // int_type is int, so every unit from 0 to 65535 differs from the negative EOF; not_eof maps EOF
  // to 0.
  static int_type not_eof(const int_type& c) { return eq_int_type(c, eof()) ? 0 : c; }
  static char_type to_char_type(const int_type& c) { return char_type(c); }
  static int_type to_int_type(const char_type& c) { return int_type(c); }
  static bool eq_int_type(const int_type& c1, const int_type& c2) { return c1 == c2; }
  static int_type eof() { return static_cast<int_type>(EOF); }
};

typedef std::basic_string<char16, string16_char_traits> string16;

string16 ASCIIToUTF16(const std::string& ascii);

}  // namespace base

#endif  // SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_STRING16_H_
