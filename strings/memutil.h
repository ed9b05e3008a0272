// Searches, spans and comparisons over (pointer, length) byte ranges.
// Bytes are compared as unsigned values unless a routine says otherwise;
// case-insensitive forms fold A-Z to a-z only.

#ifndef STRINGS_MEMUTIL_H_
#define STRINGS_MEMUTIL_H_

#include <cstddef>

// First occurrence of needle in haystack, or null. An empty needle is found
// at the haystack's start.
const char* MemFind(const char* haystack, size_t haystack_len,
                    const char* needle, size_t needle_len);
// The same result by plain byte-by-byte matching.
const char* MemFindNaive(const char* haystack, size_t haystack_len,
                         const char* needle, size_t needle_len);
// MemFindNaive with bytes compared case-insensitively.
const char* MemCaseFind(const char* haystack, size_t haystack_len,
                        const char* needle, size_t needle_len);

// 0 when the n bytes are equal ignoring case, else the difference of the
// first differing (folded, unsigned) bytes.
int MemCaseCompare(const char* a, const char* b, size_t n);

// Last byte of s[0, n) equal to c, comparing as signed chars; null if none.
const char* MemFindLast(const char* s, int c, size_t n);

// Number of leading bytes of s[0, n) that are (not) in the C string set.
size_t MemSpan(const char* s, size_t n, const char* accept);
size_t MemComplementSpan(const char* s, size_t n, const char* reject);
// First byte of s[0, n) in accept, or null.
const char* MemFindAnyOf(const char* s, size_t n, const char* accept);

// A malloc'ed copy of the n bytes (no terminator added), or null when the
// allocation fails. The caller frees it.
char* MemDuplicate(const char* s, size_t n);

// True when each of the n bytes is a hexadecimal digit (true for n <= 0).
bool IsAllHexDigits(const char* s, int n);

// Orders texts so that runs of decimal digits compare by numeric value:
// "file2" < "file10". Leading zeros are ignored ("a01" == "a1") unless
// strict is set, in which case more leading zeros order first. Other bytes
// compare as signed chars. Returns -1, 0 or 1.
int NaturalCompare(const char* a, size_t a_len, const char* b, size_t b_len,
                   bool strict);
bool NaturalLess(const char* a, size_t a_len, const char* b, size_t b_len);
bool NaturalLessStrict(const char* a, size_t a_len, const char* b,
                       size_t b_len);

#endif  // STRINGS_MEMUTIL_H_
