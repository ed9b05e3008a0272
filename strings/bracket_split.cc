/*
 * Splits text at a delimiter byte, but only where no bracket is open. It works either as views
 * into a StringPiece or in place on a writable C string. A Brackets table built from the pairs
 * string tells, for each byte, whether it opens, whether it closes and which byte closes it. Walk
 * keeps a stack of expected closing bytes and calls a split callback at each delimiter it meets
 * with the stack empty. SplitPieces and SplitLine differ only in that callback.
 */
#include "strings/bracket_split.h"

#include <cstring>
#include <string>

#include "base/logging.h"

namespace {

// Three 256-entry tables indexed by byte value; each lookup casts through unsigned char so that
// bytes above 127 index in range.
class Brackets {
 public:
  explicit Brackets(const char* pairs) {
    const size_t n = strlen(pairs);
    for (size_t i = 0; i < n; i += 2) {
      const unsigned char open = pairs[i];
      // For the pairs "()" followed by a quote (three bytes), i = 2 has no i + 1, so the quote
      // maps to itself.
      const unsigned char close = i + 1 < n ? pairs[i + 1] : pairs[i];
      closing_of_[open] = close;
      is_open_[open] = true;
      is_close_[close] = true;
    }
  }
  bool IsOpen(char c) const { return is_open_[static_cast<unsigned char>(c)]; }
  bool IsClose(char c) const { return is_close_[static_cast<unsigned char>(c)]; }
  char ClosingOf(char c) const {
    return closing_of_[static_cast<unsigned char>(c)];
  }

 private:
  char closing_of_[256] = {};
  bool is_open_[256] = {};
  bool is_close_[256] = {};
};

enum class WalkEnd { kBalanced, kUnmatchedClose, kOpen };

// Walks [p, end), calling split(position) at each delimiter outside
// brackets. *stop receives where an unbalanced walk stopped.
template <typename Split>
WalkEnd Walk(const char* p, const char* end, char delimiter,
             const Brackets& brackets, bool escapes, Split split,
             const char** stop) {
  std::string expected;  // stack of closing bytes
  for (; p < end; ++p) {
    const char c = *p;
    if (escapes && c == '\\') {
      // A backslash as the last byte is only skipped, so it stays in the last piece and does not
      // unbalance the walk.
      if (p + 1 < end) ++p;  // the next byte has no meaning
      continue;
    }
    // The expected closer is tested before the delimiter and opener tests so that a self-closing
    // quote ends its span instead of nesting again.
    if (!expected.empty() && c == expected.back()) {
      expected.pop_back();
    } else if (expected.empty() && c == delimiter) {
      split(p);
    } else if (brackets.IsOpen(c)) {
      expected.push_back(brackets.ClosingOf(c));
    } else if (brackets.IsClose(c)) {
      *stop = p;
      return WalkEnd::kUnmatchedClose;
    }
  }
  *stop = end;
  return expected.empty() ? WalkEnd::kBalanced : WalkEnd::kOpen;
}

bool SplitPieces(StringPiece text, char delimiter, const char* bracket_pairs,
                 bool escapes, std::vector<StringPiece>* result) {
  if (result == nullptr) {
    LOG(FATAL) << "File: " << __FILE__ << " line: " << __LINE__
               << " names: " << "result";
  }
  const Brackets brackets(bracket_pairs);
  result->push_back(text);
  // The last piece always runs to text.end(); each delimiter cuts it there and appends the rest.
  // For "f(a,b),c", the one piece becomes "f(a,b)" and "c" is appended. Pieces already in *result
  // are left alone.
  auto split = [&](const char* at) {
    StringPiece& last = (*result)[result->size() - 1];
    const char* rest = at + 1;
    last.remove_suffix(static_cast<stringpiece_ssize_type>(last.end() - at));
    result->push_back(StringPiece(rest, text.end() - rest));
  };
  const char* stop = nullptr;
  return Walk(text.begin(), text.end(), delimiter, brackets, escapes, split,
              &stop) == WalkEnd::kBalanced;
}

char* SplitLine(char* line, char delimiter, const char* bracket_pairs,
                bool escapes, std::vector<char*>* cols) {
  CHECK(cols);
  const Brackets brackets(bracket_pairs);
  cols->push_back(line);
  auto split = [cols](const char* at) {
    // Walk passes const pointers; this byte has been examined and is not read again, so replacing
    // it with a NUL leaves the walk unchanged.
    char* p = const_cast<char*>(at);
    *p = '\0';
    cols->push_back(p + 1);
  };
  const char* stop = nullptr;
  const WalkEnd result = Walk(line, line + strlen(line), delimiter, brackets,
                              escapes, split, &stop);
  // On failure, the delimiters before stop are already NULs and their pieces already appended.
  return result == WalkEnd::kBalanced ? nullptr : const_cast<char*>(stop);
}

}  // namespace

bool SplitOutsideBrackets(StringPiece text, char delimiter,
                          const char* bracket_pairs,
                          std::vector<StringPiece>* result) {
  return SplitPieces(text, delimiter, bracket_pairs, false, result);
}

bool SplitOutsideBracketsWithEscapes(StringPiece text, char delimiter,
                                     const char* bracket_pairs,
                                     std::vector<StringPiece>* result) {
  return SplitPieces(text, delimiter, bracket_pairs, true, result);
}

char* SplitLineOutsideBrackets(char* line, char delimiter,
                               const char* bracket_pairs,
                               std::vector<char*>* cols) {
  return SplitLine(line, delimiter, bracket_pairs, false, cols);
}

char* SplitLineOutsideBracketsWithEscapes(char* line, char delimiter,
                                          const char* bracket_pairs,
                                          std::vector<char*>* cols) {
  return SplitLine(line, delimiter, bracket_pairs, true, cols);
}
