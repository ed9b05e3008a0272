/*
 * Byte-level helpers for C strings and StringPiece: bounded and caseless searches, cursor-based
 * tokenizing, substring replacement and insertion, raw copies, bounded formatting and a
 * fixed-width time stamp. The searches return a pointer or position into their input. The editing
 * functions build a separate std::string and swap it into the target at the end. SeparateNextToken
 * and NextWhitespaceToken advance a caller-held cursor and are called repeatedly until they return
 * null.
 */
#include "strings/util.h"

#include <strings.h>
#include <time.h>

#include <algorithm>
#include <cassert>
#include <cstdarg>
#include <cstring>

#include "base/logging.h"
#include "strings/ascii_ctype.h"
#include "strings/fast_number_format.h"
#include "strings/memutil.h"

namespace {

bool CaseEqual(const char* a, const char* b, size_t n) {
  return MemCaseCompare(a, b, n) == 0;
}

// Case-insensitive strstr bounded by len bytes of h.
const char* CaselessFind(const char* h, const char* needle, size_t len) {
  const size_t needle_len = strlen(needle);
  if (needle_len == 0) return h;
  // The i + needle_len <= len test keeps every comparison inside the first len bytes, and the NUL
  // test stops early on a shorter string.
  for (size_t i = 0; i + needle_len <= len && h[i] != '\0'; ++i) {
    if (strncasecmp(h + i, needle, needle_len) == 0) return h + i;
  }
  return nullptr;
}

const char* NextAlnum(const char* p) {
  while (*p != '\0' && !AsciiIsAlnum(*p)) ++p;
  return *p == '\0' ? nullptr : p;
}

}  // namespace

const char* SkipPrefix(const char* s, int slen, const char* prefix, int plen) {
  if (plen > slen || strncmp(s, prefix, plen) != 0) return nullptr;
  return s + plen;
}

const char* SkipPrefixCaseless(const char* s, int slen, const char* prefix,
                               int plen) {
  if (plen > slen || strncasecmp(s, prefix, plen) != 0) return nullptr;
  return s + plen;
}

const char* FindSuffix(const char* s, int slen, const char* suffix,
                       int sufflen) {
  if (sufflen > slen) return nullptr;
  const char* tail = s + slen - sufflen;
  return strncmp(tail, suffix, sufflen) == 0 ? tail : nullptr;
}

const char* FindSuffixCaseless(const char* s, int slen, const char* suffix,
                               int sufflen) {
  if (sufflen > slen) return nullptr;
  const char* tail = s + slen - sufflen;
  return strncasecmp(tail, suffix, sufflen) == 0 ? tail : nullptr;
}

const char* FindSuffixCaselessC(const char* s, const char* suffix) {
  const size_t slen = strlen(s);
  const size_t sufflen = strlen(suffix);
  if (sufflen > slen) return nullptr;
  const char* tail = s + slen - sufflen;
  return strcasecmp(tail, suffix) == 0 ? tail : nullptr;
}

const char* FindWithinLength(const char* h, const char* needle, size_t len) {
  const size_t needle_len = strlen(needle);
  if (needle_len == 0) return h;
  for (size_t i = 0; i + needle_len <= len && h[i] != '\0'; ++i) {
    if (strncmp(h + i, needle, needle_len) == 0) return h + i;
  }
  return nullptr;
}

const char* FindCaselessWithinLength(const char* h, const char* needle,
                                     size_t len) {
  return CaselessFind(h, needle, len);
}

const char* FindCaseless(const char* h, const char* needle) {
  return CaselessFind(h, needle, strlen(h));
}

// Compares only ASCII letters and digits, case-folded, skipping all other bytes in both strings.
// For h "a-B c" and needle "bC", the start at 'a' fails, and the start at 'B' matches b and then C
// across the space, so the result points at 'B'. A needle with no letters or digits matches at h.
const char* FindAlnumCaseless(const char* h, const char* needle) {
  needle = NextAlnum(needle);
  if (needle == nullptr) return h;
  for (const char* start = NextAlnum(h); start != nullptr;
       start = NextAlnum(start + 1)) {
    const char* p = start;
    const char* q = needle;
    while (true) {
      q = NextAlnum(q);
      if (q == nullptr) return start;
      p = NextAlnum(p);
      if (p == nullptr) return nullptr;  // h ran out: no later start fits
      if (AsciiToLower(*p) != AsciiToLower(*q)) break;
      ++p;
      ++q;
    }
  }
  return nullptr;
}

// Finds a c, matched exactly, whose lb bytes before and la bytes after equal the given contexts
// under MemCaseCompare, within n bytes. The result is the start of the before context. The window
// [s + lb, s + n - la) keeps both context reads inside n. For example, s "ab=c", before "b", c
// '=', after "c" and n 4 give s + 1.
const char* FindCharWithContext(const char* s, const char* before, char c,
                                const char* after, size_t n) {
  const size_t lb = before == nullptr ? 0 : strlen(before);
  const size_t la = after == nullptr ? 0 : strlen(after);
  if (lb + la >= n) return nullptr;
  const char* p = s + lb;
  const char* const limit = s + n - la;
  while (p < limit) {
    p = static_cast<const char*>(memchr(p, c, limit - p));
    if (p == nullptr) return nullptr;
    const bool after_matches = la == 0 || CaseEqual(p + 1, after, la);
    if (after_matches) {
      if (lb == 0) return p;
      if (CaseEqual(p - lb, before, lb)) return p - lb;
    }
    ++p;
  }
  return nullptr;
}

// The match must cover a whole run between delim bytes. For h "ab,abc" and word "abc", the run
// "ab" fails because word continues, so the scan moves to the next run and returns h + 3.
const char* FindDelimitedWord(const char* h, const char* word, char delim) {
  if (h == nullptr || word == nullptr) return nullptr;
  if (*word == '\0') return h;
  const char* p = h;
  while (true) {
    while (*p == delim && *p != '\0') ++p;
    if (*p == '\0') return nullptr;
    size_t i = 0;
    while (word[i] != '\0' && p[i] == word[i]) ++i;
    if (word[i] == '\0' && (p[i] == '\0' || p[i] == delim)) return p;
    while (*p != '\0' && *p != delim) ++p;
    if (*p == '\0') return nullptr;
  }
}

const char* FindNthChar(const char* s, char c, int n) {
  if (s == nullptr) return nullptr;
  if (n <= 0) return s;
  for (const char* p = s; *p != '\0'; ++p) {
    if (*p == c && --n == 0) return p;
  }
  return nullptr;
}

// Falls back to the last c, or null when there is none, if n is not positive, s is empty or there
// are fewer than n matches. The n > 0 test matters because FindNthChar would return s itself.
const char* FindNthCharOrLast(const char* s, char c, int n) {
  if (s == nullptr) return nullptr;
  if (n > 0 && *s != '\0') {
    const char* nth = FindNthChar(s, c, n);
    if (nth != nullptr) return nth;
  }
  return strrchr(s, c);
}

StringPiece::size_type FindNthCharPosition(StringPiece s, char c, int n) {
  if (n <= 0) return StringPiece::npos;
  for (stringpiece_ssize_type i = 0; i < s.size(); ++i) {
    if (s.data()[i] == c && --n == 0) return i;
  }
  return StringPiece::npos;
}

StringPiece::size_type FindNthCharFromEnd(StringPiece s, char c, int n) {
  if (n <= 0) return StringPiece::npos;
  for (stringpiece_ssize_type i = s.size(); i-- > 0;) {
    if (s.data()[i] == c && --n == 0) return i;
  }
  return StringPiece::npos;
}

// Each search restarts one byte after the previous match, so overlapping matches count: "aa"
// occurs 3 times in "aaaa".
int CountOccurrences(StringPiece text, StringPiece substring) {
  CHECK_GT(substring.length(), 0);
  int count = 0;
  for (StringPiece::size_type pos = text.find(substring);
       pos != StringPiece::npos; pos = text.find(substring, pos + 1)) {
    ++count;
  }
  return count;
}

bool IsAscii(const char* p, int len) {
  for (int i = 0; i < len; ++i) {
    if (static_cast<unsigned char>(p[i]) >= 128) return false;
  }
  return true;
}

// When the rest holds no delimiter the cursor becomes null, so the final token is still returned
// once, even when it is empty after a trailing delimiter.
char* SeparateNextToken(char** cursor, const char* delims) {
  char* token = *cursor;
  if (token == nullptr) return nullptr;
  char* p = token + strcspn(token, delims);
  if (*p == '\0') {
    *cursor = nullptr;
  } else {
    *p = '\0';
    *cursor = p + 1;
  }
  return token;
}

// When no token is left, this returns null and leaves *end_ptr unchanged; otherwise the caller
// resumes from *end_ptr.
const char* NextWhitespaceToken(const char* s, const char** end_ptr) {
  CHECK(end_ptr != NULL) << ": precondition violated";
  if (s == nullptr) return nullptr;
  while (AsciiIsSpace(*s)) ++s;
  if (*s == '\0') return nullptr;
  const char* end = s;
  while (*end != '\0' && !AsciiIsSpace(*end)) ++end;
  *end_ptr = end;
  return s;
}

const char* SkipIdentifier(const char* s) {
  if (!AsciiIsAlpha(*s) && *s != '_') return nullptr;
  ++s;
  while (AsciiIsAlnum(*s) || *s == '_') ++s;
  return s;
}

bool IsIdentifier(const char* s) {
  const char* end = SkipIdentifier(s);
  return end != nullptr && *end == '\0';
}

// Returns two bytes for "\r\n", one for a lone '\r' or '\n', and an empty piece at the end of s
// when there is none. A '\r' in the last byte counts alone because the bounds test stops the
// look-ahead.
StringPiece FindLineBreak(StringPiece s) {
  const StringPiece::size_type pos = s.find_first_of("\r\n");
  if (pos == StringPiece::npos) return StringPiece(s.end(), 0);
  const bool crlf = s.data()[pos] == '\r' &&
                    pos + 1 < static_cast<StringPiece::size_type>(s.size()) &&
                    s.data()[pos + 1] == '\n';
  return StringPiece(s.data() + pos, crlf ? 2 : 1);
}

// At end of file this returns false even when bytes were read, leaving them in line. delim is
// compared as unsigned char because getc returns values 0 to 255, and a negative char would never
// match.
bool ReadDelimitedLine(FILE* f, std::string* line, char delim) {
  line->clear();
  while (true) {
    const int c = getc(f);
    if (c == EOF) return false;
    if (c == static_cast<unsigned char>(delim)) return true;
    line->push_back(static_cast<char>(c));
  }
}

// Appends to out without clearing it. The search resumes after each match, so matches never
// overlap: "aaa" with "aa" replaced by "b" gives "ba". An empty old_sub copies s unchanged.
void ReplaceSubstringsInto(StringPiece s, StringPiece old_sub,
                           StringPiece new_sub, bool all, std::string* out) {
  if (old_sub.empty()) {
    s.AppendToString(out);
    return;
  }
  StringPiece::size_type start = 0;
  for (StringPiece::size_type pos = s.find(old_sub); pos != StringPiece::npos;
       pos = s.find(old_sub, start)) {
    s.substr(start, pos - start).AppendToString(out);
    new_sub.AppendToString(out);
    start = pos + old_sub.size();
    if (!all) break;
  }
  s.substr(start).AppendToString(out);
}

std::string ReplaceSubstrings(StringPiece s, StringPiece old_sub,
                              StringPiece new_sub, bool all) {
  std::string out;
  ReplaceSubstringsInto(s, old_sub, new_sub, all, &out);
  return out;
}

// text views *s, so the result is built separately and swapped in only at the end. *s is untouched
// when nothing matches.
int ReplaceAllSubstrings(StringPiece sub, StringPiece replacement,
                         std::string* s) {
  CHECK(s != NULL);
  if (s->empty() || sub.empty()) return 0;
  const StringPiece text(*s);
  std::string result;
  int count = 0;
  StringPiece::size_type start = 0;
  for (StringPiece::size_type pos = text.find(sub); pos != StringPiece::npos;
       pos = text.find(sub, start)) {
    text.substr(start, pos - start).AppendToString(&result);
    replacement.AppendToString(&result);
    start = pos + sub.size();
    ++count;
  }
  if (count == 0) return 0;
  text.substr(start).AppendToString(&result);
  s->swap(result);
  return count;
}

// Offsets must be non-decreasing and at most s->size(), which the CHECKs enforce; a repeated
// offset inserts text twice. For example, "abcd" with {1, 3} and "-" gives "a-bc-d".
void InsertAtPositions(std::string* s, const std::vector<uint32_t>& positions,
                       const char* text) {
  if (positions.empty() || *text == '\0') return;
  const size_t s_len = s->size();
  const size_t text_len = strlen(text);
  std::string result;
  result.reserve(s_len + text_len * positions.size());
  uint32_t last_pos = 0;
  for (size_t i = 0; i < positions.size(); ++i) {
    const uint32_t pos = positions[i];
    CHECK_LE(pos, s_len);
    if (i > 0) CHECK_GE(pos, last_pos);
    result.append(*s, last_pos, pos - last_pos);
    result.append(text, text_len);
    last_pos = pos;
  }
  result.append(*s, last_pos, std::string::npos);
  s->swap(result);
}

void InsertPeriodically(std::string* s, int width, const char* text) {
  if (width <= 0 || s->empty() || *text == '\0') return;
  // (size - 1) / width separators means no text follows the final chunk: with width 2, "abcdef"
  // becomes "ab-cd-ef", "abcde" becomes "ab-cd-e", and "ab" is left as it is.
  const size_t n = (s->size() - 1) / width;
  if (n == 0) return;
  const size_t text_len = strlen(text);
  std::string result;
  result.reserve(s->size() + n * text_len);
  for (size_t k = 0; k < n; ++k) {
    result.append(*s, k * width, width);
    result.append(text, text_len);
  }
  result.append(*s, n * width, std::string::npos);
  s->swap(result);
}

void AppendBytes(std::string* s, const char* p, size_t n) {
  if (n == 0) return;
  const size_t old_size = s->size();
  s->resize(old_size + n);
  memcpy(&(*s)[old_size], p, n);
}

std::string StringWithTerminator(const char* p, size_t n) {
  std::string result(n + 1, '\0');
  if (n > 0) memcpy(&result[0], p, n);
  return result;
}

// The unsigned char arithmetic makes a last byte of 0xff wrap to 0x00, with no carry into earlier
// bytes.
std::string IncrementLastByte(const char* p, size_t n) {
  if (n == 0) return std::string();
  std::string result(p, n);
  result[n - 1] = static_cast<char>(static_cast<unsigned char>(result[n - 1]) + 1);
  return result;
}

// Bumps the first differing byte of start and cuts after it, to get a short string below limit;
// otherwise out gets start. For start "abcxyz" and limit "abf", the candidate "abd" sorts below
// "abf" and is used. The bump is skipped for an empty input, for a prefix, or when the difference
// is at start's last byte.
void SeparatorBetween(StringPiece start, StringPiece limit, std::string* out) {
  const stringpiece_ssize_type m = std::min(start.size(), limit.size());
  stringpiece_ssize_type i = 0;
  while (i < m && start.data()[i] == limit.data()[i]) ++i;
  if (m == 0 || i == m || i == start.size() - 1) {
    start.CopyToString(out);
    return;
  }
  std::string candidate(start.data(), i);
  candidate.push_back(
      static_cast<char>(static_cast<unsigned char>(start.data()[i]) + 1));
  if (StringPiece(candidate) < limit) {
    out->swap(candidate);
  } else {
    start.CopyToString(out);
  }
}

// The n + 1 bytes come from new[], so the caller frees them with delete[].
char* CopyToNewArray(const char* s, size_t n) {
  if (s == nullptr) return nullptr;
  char* copy = new char[n + 1];
  // Stops at a NUL inside the first n bytes and zero-fills the rest.
  const size_t length = strnlen(s, n);
  memcpy(copy, s, length);
  memset(copy + length, 0, n + 1 - length);
  return copy;
}

char* CopyStringToNewArray(const char* s) {
  return s == nullptr ? nullptr : CopyToNewArray(s, strlen(s));
}

int BoundedFormat(char* buf, size_t size, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const int n = vsnprintf(buf, size, format, ap);
  va_end(ap);
  // vsnprintf returns the length it would have written, so truncation (a result of size or more)
  // and errors both give 0, the same value as for an empty result.
  return n >= 0 && static_cast<size_t>(n) < size ? n : 0;
}

void PutTwoDigits(int i, char* buf) {
  CHECK_GE(i, 0);
  CHECK_LT(i, 100);
  memcpy(buf, &kTwoDigitTable[2 * i], 2);
}

// On success, writes a 29-character UTC stamp plus a NUL into buf. A t of 0 means the current
// time. A failed gmtime_r or a year outside 0..9999, which four digits cannot hold, yields
// "Invalid:" followed by FastInt64ToBufferLeft's output for t.
char* FormatRfc1123Time(int64_t t, char* buf) {
  static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed",
                                   "Thu", "Fri", "Sat"};
  static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr",
                                      "May", "Jun", "Jul", "Aug",
                                      "Sep", "Oct", "Nov", "Dec"};
  if (t == 0) t = time(nullptr);
  const time_t seconds = static_cast<time_t>(t);
  struct tm tm;
  const int year = gmtime_r(&seconds, &tm) == nullptr ? -1 : tm.tm_year + 1900;
  if (year < 0 || year > 9999) {
    memcpy(buf, "Invalid:", 8);
    FastInt64ToBufferLeft(t, buf + 8);
    return buf;
  }
  if (tm.tm_wday < 0 || tm.tm_wday > 6) LOG(FATAL) << "tm.tm_wday: " << tm.tm_wday;
  if (tm.tm_mon < 0 || tm.tm_mon > 11) LOG(FATAL) << "tm.tm_mon: " << tm.tm_mon;
  char* p = buf;
  memcpy(p, kDays[tm.tm_wday], 3);
  memcpy(p + 3, ", ", 2);
  PutTwoDigits(tm.tm_mday, p + 5);
  p[7] = ' ';
  memcpy(p + 8, kMonths[tm.tm_mon], 3);
  p[11] = ' ';
  PutTwoDigits(year / 100, p + 12);
  PutTwoDigits(year % 100, p + 14);
  p[16] = ' ';
  PutTwoDigits(tm.tm_hour, p + 17);
  p[19] = ':';
  PutTwoDigits(tm.tm_min, p + 20);
  p[22] = ':';
  PutTwoDigits(tm.tm_sec, p + 23);
  memcpy(p + 25, " GMT", 5);  // with the NUL
  return buf;
}

// Indices must be strictly increasing, and surviving elements lose their order. Working down from
// the highest index, each removal swaps in the last element, which sits at or above the current
// index and so is never one still waiting at a lower index.
void RemoveStrings(std::vector<std::string>* v,
                   const std::vector<int>& indices) {
  assert(v);
  assert(indices.size() <= v->size());
  for (size_t lcv = indices.size(); lcv-- > 0;) {
    if (indices.size() > 1 && lcv > 0) {
      CHECK_LT(indices[lcv-1], indices[lcv]);
    }
    assert(indices[lcv] >= 0);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"  // non-negative, see above
    assert(indices[lcv] < v->size());
#pragma GCC diagnostic pop
    std::swap((*v)[indices[lcv]], v->back());
    v->pop_back();
  }
}
