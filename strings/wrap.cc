/*
 * Finds where a text over a length limit should be cut, preferring a whitespace byte shortly
 * before the limit; ClipAtWhitespace cuts one string there, and WrapIntoLines cuts a C string
 * repeatedly, starting each next line at the previous cut.
 */
#include "strings/wrap.h"

#include <cstring>

#include "strings/ascii_ctype.h"

namespace {

const int kNoClip = -1;

int ClipPosition(const char* text, int n, int max_len, bool ellipsis) {
  if (n <= max_len) return kNoClip;
  const int cut = ellipsis && max_len > 3 ? max_len - 3 : max_len;
  // Only indices above floor are tried, so index 0 and index floor are never a clip: for max_len
  // 20 with room for "..." the cut is 17 and indices 17 down to 9 are searched.
  const int floor = cut <= 11 ? 0 : max_len - 12;
  for (int k = cut; k > floor; --k) {
    if (AsciiIsSpace(text[k])) return k;
  }
  return cut;
}

}  // namespace

void ClipAtWhitespace(std::string* text, int max_len) {
  if (max_len < 0) max_len = 0;
  const int clip = ClipPosition(text->c_str(), static_cast<int>(text->size()),
                                max_len, true);
  if (clip == kNoClip) return;
  text->erase(clip);
  if (max_len > 3) text->append("...");
}

void WrapIntoLines(const char* text, int max_len, int max_lines,
                   std::vector<std::string>* lines) {
  if (max_len <= 0) return;
  const char* rest = text;
  for (int line = 0;; ++line) {
    const bool last_allowed = line == max_lines - 1;
    const int n = static_cast<int>(strlen(rest));
    const int clip = ClipPosition(rest, n, max_len, last_allowed);
    if (clip == kNoClip) {
      lines->push_back(rest);
      return;
    }
    lines->emplace_back(rest, clip);
    if (last_allowed) {
      if (max_len > 3) lines->back().append("...");
      return;
    }
    rest += clip;
  }
}
