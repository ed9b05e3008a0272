/*
 * Splits text into tokens at any byte of a ByteSet, honouring backslash escapes. One templated
 * walker builds each token byte by byte and hands it to an add callback at every delimiter and
 * once at the end. The four public forms choose only whether empty tokens are kept and where the
 * tokens go.
 */
#include "strings/escaped_split.h"

#include "base/logging.h"

namespace {

// Calls add(token) for each token, empty ones included only when
// keep_empty.
template <typename Add>
void SplitEscaped(StringPiece text, const ByteSet& delimiters,
                  bool keep_empty, Add add) {
  CHECK(!delimiters.Test('\\')) << "\\ is not allowed as a delimiter.";
  std::string token;
  auto emit = [&]() {
    // Clearing after every emit lets one string be reused. The final emit after the loop is why an
    // empty text still yields one empty token with keep_empty.
    if (keep_empty || !token.empty()) add(token);
    token.clear();
  };
  const char* p = text.data();
  const char* const end = p + text.size();
  for (; p < end; ++p) {
    const char c = *p;
    if (delimiters.Test(c)) {
      emit();
    } else if (c == '\\') {
      if (p + 1 == end) {
        token.push_back('\\');
        break;
      }
      const char next = *++p;
      // Before a delimiter or a backslash only the escaped byte is kept; before any other byte
      // both are kept.
      if (next != '\\' && !delimiters.Test(next)) token.push_back('\\');
      token.push_back(next);
    } else {
      token.push_back(c);
    }
  }
  emit();
}

}  // namespace

ByteSet::ByteSet(const char* bytes) : ByteSet() {
  // Stops at the first NUL, so byte 0 can be added only through Add.
  for (const char* p = bytes; *p != '\0'; ++p) Add(*p);
}

void SplitWithEscapes(StringPiece text, const ByteSet& delimiters,
                      std::vector<std::string>* result) {
  SplitEscaped(text, delimiters, false,
               [result](const std::string& t) { result->push_back(t); });
}

void SplitWithEscapesKeepEmpty(StringPiece text, const ByteSet& delimiters,
                               std::vector<std::string>* result) {
  SplitEscaped(text, delimiters, true,
               [result](const std::string& t) { result->push_back(t); });
}

void SplitWithEscapesToSet(StringPiece text, const ByteSet& delimiters,
                           std::set<std::string>* result) {
  SplitEscaped(text, delimiters, false,
               [result](const std::string& t) { result->insert(t); });
}

void SplitWithEscapesToHashSet(StringPiece text, const ByteSet& delimiters,
                               std::unordered_set<std::string>* result) {
  SplitEscaped(text, delimiters, false,
               [result](const std::string& t) { result->insert(t); });
}
