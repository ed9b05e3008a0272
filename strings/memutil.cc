/*
 * Implements helpers over (pointer, length) byte ranges that need no NUL terminator: substring
 * search, case-insensitive comparison, reverse byte search, spans over C-string sets, a
 * malloc-backed copy, a hex-digit check and natural ordering. Substring search comes in a
 * memchr-driven version and a templated naive matcher, which serves both the case-sensitive and
 * the ASCII case-folding variants. NaturalCompare holds all the ordering logic; NaturalLess and
 * NaturalLessStrict only choose its strict flag. MemFindAnyOf reuses MemComplementSpan instead of
 * scanning on its own.
 */
#include "strings/memutil.h"

#include <cstdlib>
#include <cstring>

#include "strings/ascii_ctype.h"

const char* MemFind(const char* haystack, size_t haystack_len,
                    const char* needle, size_t needle_len) {
  if (needle_len == 0) return haystack;
  if (needle_len > haystack_len) return nullptr;
  // Last offset where a whole needle still fits; e.g. haystack 6 and needle 3 allow start offsets
  // 0 to 3.
  const char* last_start = haystack + (haystack_len - needle_len);
  for (const char* p = haystack; p <= last_start; ++p) {
    // memchr jumps to the next byte equal to needle[0] among the remaining candidate starts, with
    // a limit so a hit never begins past last_start; after a mismatch, ++p resumes one byte after
    // that hit.
    p = static_cast<const char*>(
        memchr(p, needle[0], static_cast<size_t>(last_start - p) + 1));
    if (p == nullptr) return nullptr;
    if (memcmp(p, needle, needle_len) == 0) return p;
  }
  return nullptr;
}

namespace {

template <bool kFoldCase>
const char* NaiveFind(const char* haystack, size_t haystack_len,
                      const char* needle, size_t needle_len) {
  if (needle_len == 0) return haystack;
  if (needle_len > haystack_len) return nullptr;
  // Folding is chosen at compile time and lowers only A-Z, so every other byte must match exactly.
  auto fold = [](char c) { return kFoldCase ? AsciiToLower(c) : c; };
  for (size_t start = 0; start + needle_len <= haystack_len; ++start) {
    size_t i = 0;
    while (i < needle_len && fold(haystack[start + i]) == fold(needle[i])) ++i;
    if (i == needle_len) return haystack + start;
  }
  return nullptr;
}

}  // namespace

const char* MemFindNaive(const char* haystack, size_t haystack_len,
                         const char* needle, size_t needle_len) {
  return NaiveFind<false>(haystack, haystack_len, needle, needle_len);
}

const char* MemCaseFind(const char* haystack, size_t haystack_len,
                        const char* needle, size_t needle_len) {
  return NaiveFind<true>(haystack, haystack_len, needle, needle_len);
}

int MemCaseCompare(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // Folded bytes are held as unsigned, so byte 0xC8 (200) orders after 'a' (97) and the
    // difference is positive.
    const unsigned char fa = AsciiToLower(a[i]);
    const unsigned char fb = AsciiToLower(b[i]);
    if (fa != fb) return fa - fb;
  }
  return 0;
}

const char* MemFindLast(const char* s, int c, size_t n) {
  for (const char* p = s + n; p != s;) {
    // Scans backwards from the end; *p is a plain char, so c must be given in char's range, e.g.
    // -56 rather than 200 for byte 0xC8 where char is signed.
    if (*--p == c) return p;
  }
  return nullptr;
}

size_t MemSpan(const char* s, size_t n, const char* accept) {
  size_t i = 0;
  while (i < n && s[i] != '\0' && strchr(accept, s[i]) != nullptr) ++i;
  // A NUL byte in s is in no C-string set.
  return i;
}

size_t MemComplementSpan(const char* s, size_t n, const char* reject) {
  size_t i = 0;
  while (i < n && (s[i] == '\0' || strchr(reject, s[i]) == nullptr)) ++i;
  return i;
}

const char* MemFindAnyOf(const char* s, size_t n, const char* accept) {
  const size_t span = MemComplementSpan(s, n, accept);
  // A span that reaches n means no byte of s[0, n) is in accept.
  return span < n ? s + span : nullptr;
}

char* MemDuplicate(const char* s, size_t n) {
  // At least one byte is requested, so a zero-length copy still gets its own allocation; memcpy is
  // then skipped.
  char* copy = static_cast<char*>(malloc(n == 0 ? 1 : n));
  if (copy != nullptr && n > 0) memcpy(copy, s, n);
  return copy;
}

bool IsAllHexDigits(const char* s, int n) {
  // Zero or negative n runs no iterations and returns true.
  for (int i = 0; i < n; ++i) {
    if (!AsciiIsXDigit(s[i])) return false;
  }
  return true;
}

int NaturalCompare(const char* a, size_t a_len, const char* b, size_t b_len,
                   bool strict) {
  size_t i = 0;
  size_t j = 0;
  while (i < a_len && j < b_len) {
    // A run is compared numerically only when both sides start a digit there; a digit against a
    // non-digit falls through to the byte comparison below.
    if (AsciiIsDigit(a[i]) && AsciiIsDigit(b[j])) {
      const size_t a_zeros_start = i;
      const size_t b_zeros_start = j;
      while (i < a_len && a[i] == '0') ++i;
      while (j < b_len && b[j] == '0') ++j;
      const size_t a_zeros = i - a_zeros_start;
      const size_t b_zeros = j - b_zeros_start;
      size_t a_digits = 0;
      size_t b_digits = 0;
      while (i + a_digits < a_len && AsciiIsDigit(a[i + a_digits])) ++a_digits;
      while (j + b_digits < b_len && AsciiIsDigit(b[j + b_digits])) ++b_digits;
      if (a_digits != b_digits) return a_digits < b_digits ? -1 : 1;
      for (size_t k = 0; k < a_digits; ++k) {
        if (a[i + k] != b[j + k]) return a[i + k] < b[j + k] ? -1 : 1;
      }
      // Equal values can now differ only in leading zeros. Strict "007b" against "7a" returns -1
      // here, while loose mode goes on to compare 'b' with 'a' and returns 1.
      if (strict && a_zeros != b_zeros) return a_zeros > b_zeros ? -1 : 1;
      i += a_digits;
      j += b_digits;
    } else {
      const signed char ca = a[i];
      const signed char cb = b[j];
      if (ca != cb) return ca < cb ? -1 : 1;
      ++i;
      ++j;
    }
  }
  // When one text is a prefix of the other, the longer text orders last.
  if (i < a_len) return 1;
  if (j < b_len) return -1;
  return 0;
}

bool NaturalLess(const char* a, size_t a_len, const char* b, size_t b_len) {
  return NaturalCompare(a, a_len, b, b_len, false) == -1;
}

bool NaturalLessStrict(const char* a, size_t a_len, const char* b,
                       size_t b_len) {
  return NaturalCompare(a, a_len, b, b_len, true) == -1;
}
