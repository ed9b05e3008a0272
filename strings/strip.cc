/*
 * Edits strings and byte spans in place: trimming whitespace or bytes of a set, squeezing and
 * collapsing runs, removing or replacing bytes, and erasing delimited sections and angle tags.
 * Most editors walk a read index ahead of a write index in the same buffer and then truncate to
 * the write index, so no extra copy is made. Sets of bytes become a ByteSetTable of 256 flags
 * indexed by unsigned byte value. Whitespace tests use AsciiIsSpace.
 */
#include "strings/strip.h"

#include <cassert>
#include <cstring>

#include "strings/ascii_ctype.h"

namespace {

// A 256-entry membership table of a set of bytes.
struct ByteSetTable {
  explicit ByteSetTable(StringPiece set) {
    for (char c : set) member[static_cast<unsigned char>(c)] = true;
  }
  bool operator()(char c) const { return member[static_cast<unsigned char>(c)]; }
  bool member[256] = {};
};

// Keeps the bytes for which keep() is true, in place; returns the new
// length.
template <typename Keep>
int Compact(char* buf, int len, Keep keep) {
  // out never passes i, so each kept byte moves left or stays put and no unread byte is
  // overwritten.
  int out = 0;
  for (int i = 0; i < len; ++i) {
    if (keep(buf[i])) buf[out++] = buf[i];
  }
  return out;
}

}  // namespace

void RemoveExtraWhitespace(std::string* s) {
  assert(s != NULL);
  if (s->empty()) return;
  const size_t size = s->size();
  size_t read = 0;
  while (read < size && AsciiIsSpace((*s)[read])) ++read;
  size_t write = 0;
  for (; read + 1 < size; ++read) {
    // A whitespace byte followed by whitespace is dropped, so a run keeps only its last byte. For
    // "a \t b", ' ' and '\t' are dropped and the final ' ' is kept, giving "a b".
    if (AsciiIsSpace((*s)[read]) && AsciiIsSpace((*s)[read + 1])) continue;
    (*s)[write++] = (*s)[read];
  }
  // The final byte has no successor; it is kept only when not whitespace, which drops trailing
  // whitespace.
  if (read < size && !AsciiIsSpace((*s)[read])) (*s)[write++] = (*s)[read];
  s->resize(write);
}

void TrimWhitespace(std::string* s) {
  // Leading trimming goes through c_str, so the text is also cut at the first NUL after the
  // whitespace.
  TrimLeadingWhitespace(s);
  TrimTrailingWhitespace(s);
}

void TrimTrailingWhitespace(std::string* s) {
  size_t end = s->size();
  while (end > 0 && AsciiIsSpace((*s)[end - 1])) --end;
  s->resize(end);
}

void TrimLeadingWhitespace(std::string* s) {
  size_t start = 0;
  while (start < s->size() && AsciiIsSpace((*s)[start])) ++start;
  // What follows is taken as a C string: it ends at a NUL.
  *s = std::string(s->c_str() + start);
}

void TrimWhitespaceSpan(const char** p, int* len) {
  while (*len > 0 && AsciiIsSpace((*p)[*len - 1])) --*len;
  while (*len > 0 && AsciiIsSpace(**p)) {
    ++*p;
    --*len;
  }
}

int TrimLeadingChars(std::string* s, StringPiece set) {
  // An empty set leaves s unchanged and reports 0.
  if (set.empty()) return 0;
  const ByteSetTable in_set(set);
  size_t n = 0;
  while (n < s->size() && in_set((*s)[n])) ++n;
  s->erase(0, n);
  return static_cast<int>(n);
}

int TrimTrailingChars(std::string* s, StringPiece set) {
  if (set.empty()) return 0;
  const ByteSetTable in_set(set);
  size_t end = s->size();
  while (end > 0 && in_set((*s)[end - 1])) --end;
  const int removed = static_cast<int>(s->size() - end);
  s->resize(end);
  return removed;
}

bool ChompNewline(std::string* s) {
  if (s->empty() || s->back() != '\n') return false;
  s->pop_back();
  // A '\r' is removed only together with a following '\n': "a\r\n" becomes "a", while "a\r" gives
  // false and stays as it is.
  if (!s->empty() && s->back() == '\r') s->pop_back();
  return true;
}

int SqueezeRepeats(std::string* s, char c, int start) {
  if (start < 0) start = 0;
  const size_t size = s->size();
  if (static_cast<size_t>(start) >= size) return 0;
  size_t write = start;
  for (size_t read = start; read < size; ++read) {
    // Only bytes written at or after start are compared, so a c just before start does not merge
    // with a run starting at start. Example: "a,,b,,," with ',' and start 0 becomes "a,b," and 3
    // is returned.
    if ((*s)[read] == c && write > static_cast<size_t>(start) &&
        (*s)[write - 1] == c) {
      continue;
    }
    (*s)[write++] = (*s)[read];
  }
  const int removed = static_cast<int>(size - write);
  s->resize(write);
  return removed;
}

void CollapseRunsOfChars(std::string* s, StringPiece set) {
  if (set.empty()) return;
  const ByteSetTable in_set(set);
  size_t write = 0;
  bool in_run = false;
  for (size_t read = 0; read < s->size(); ++read) {
    const char c = (*s)[read];
    if (in_set(c)) {
      in_run = true;
      continue;
    }
    // A run becomes set[0] only when a non-set byte follows and something was already written,
    // which drops runs at both ends. With set "_-", "--a__b-" becomes "a_b".
    if (in_run && write > 0) (*s)[write++] = set[0];
    in_run = false;
    (*s)[write++] = c;
  }
  s->resize(write);
}

// A zero or negative len gives true.
bool IsAllWhitespace(const char* p, int len) {
  for (int i = 0; i < len; ++i) {
    if (!AsciiIsSpace(p[i])) return false;
  }
  return true;
}

int EraseChar(char* s, char c) {
  const int len = Compact(s, static_cast<int>(strlen(s)),
                          [c](char b) { return b != c; });
  // Compact does not move the terminator, so the new NUL is written at the new length.
  s[len] = '\0';
  return len;
}

int EraseCharN(char* buf, int len, char c) {
  return Compact(buf, len, [c](char b) { return b != c; });
}

int EraseChars(char* s, const char* set) {
  // The set is read up to its NUL, so a NUL byte cannot be named in it.
  const ByteSetTable in_set(set);
  const int len = Compact(s, static_cast<int>(strlen(s)),
                          [&in_set](char b) { return !in_set(b); });
  s[len] = '\0';
  return len;
}

int EraseCharsInString(std::string* s, const std::string& set) {
  const ByteSetTable in_set(set);
  const int len = Compact(&(*s)[0], static_cast<int>(s->size()),
                          [&in_set](char b) { return !in_set(b); });
  s->resize(len);
  return len;
}

void EraseNulChars(std::string* s) {
  s->resize(Compact(&(*s)[0], static_cast<int>(s->size()),
                    [](char b) { return b != '\0'; }));
}

void ReplaceCharsN(char* buf, int len, StringPiece set, char r) {
  const ByteSetTable in_set(set);
  for (int i = 0; i < len; ++i) {
    if (in_set(buf[i])) buf[i] = r;
  }
}

void ReplaceChars(char* s, StringPiece set, char r) {
  ReplaceCharsN(s, static_cast<int>(strlen(s)), set, r);
}

void ReplaceCharsInString(std::string* s, StringPiece set, char r) {
  ReplaceCharsN(&(*s)[0], static_cast<int>(s->size()), set, r);
}

void EraseDelimitedSections(char open, char close, std::string* s) {
  size_t start = s->find(open);
  while (start != std::string::npos) {
    // The close is searched from the open itself, so open == close removes just that one byte.
    // Searching again from start after the erase resumes where the removed section began. Example:
    // "{a{b}c}" loses "{a{b}" and becomes "c}".
    const size_t end = s->find(close, start);
    if (end == std::string::npos) return;
    s->erase(start, end - start + 1);
    start = s->find(open, start);
  }
}

void EraseBraceSections(std::string* s) { EraseDelimitedSections('{', '}', s); }

void EraseAngleTags(std::string* s) {
  size_t write = 0;
  bool in_tag = false;
  for (size_t read = 0; read < s->size(); ++read) {
    const char c = (*s)[read];
    if (in_tag) {
      // Everything up to and including the next '>' is dropped; a '>' outside a tag is kept.
      if (c == '>') in_tag = false;
    } else if (c == '<') {
      in_tag = true;
    } else {
      (*s)[write++] = c;
    }
  }
  s->resize(write);
}

std::string AngleTagsErased(const std::string& s) {
  std::string copy = s;
  EraseAngleTags(&copy);
  return copy;
}

std::string DropPrefix(StringPiece s, StringPiece prefix) {
  std::string out;
  DropPrefixTo(s, prefix, &out);
  return out;
}

std::string DropSuffix(StringPiece s, StringPiece suffix) {
  std::string out;
  DropSuffixTo(s, suffix, &out);
  return out;
}

bool DropPrefixTo(StringPiece s, StringPiece prefix, std::string* out) {
  // s is a copy, so the caller's piece is untouched; *out is written whether or not the prefix was
  // found.
  const bool found = s.ConsumePrefix(prefix);
  s.CopyToString(out);
  return found;
}

bool DropSuffixTo(StringPiece s, StringPiece suffix, std::string* out) {
  const bool found = s.ConsumeSuffix(suffix);
  s.CopyToString(out);
  return found;
}
