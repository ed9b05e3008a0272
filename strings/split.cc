/*
 * Implements the delimiter finders whose Find the header's SplitIterator calls once per piece, and
 * the free Split* entry points built on them. Each Find reports the next delimiter as a piece
 * inside text; a zero-length piece at text.end() means there is none. The iterator takes the bytes
 * before that piece as the next piece and moves past both. The entry points wrap a C string of
 * delimiter bytes in AnyOf, run strings::Split with SkipEmpty or NoFilter, and add the pieces to
 * the caller's container. Only the two SplitLine* parsers clear their outputs first; they build
 * key/value parsing on SplitToStrings.
 */
#include "strings/split.h"

#include <algorithm>

#include "base/logging.h"

namespace strings {
namespace delimiter {

namespace {

// A null piece becomes an empty string without ToString being called on it, so a null delimiter
// set ends up as the empty set that cuts text into single bytes.
std::string PieceToString(StringPiece piece) {
  return piece.data() == nullptr ? std::string() : piece.ToString();
}

}  // namespace

Literal::Literal(StringPiece delimiter) : delimiter_(PieceToString(delimiter)) {}

StringPiece Literal::Find(StringPiece text, int pos) const {
  // An empty delimiter reports a zero-length cut one byte past pos, so each piece is one byte
  // long. At the last byte, pos + 1 equals text.size() and the cut lands on text.end(), which ends
  // the split. The size test keeps an empty text from getting a cut past its end.
  if (delimiter_.empty() && text.size() > 0) {
    return StringPiece(text.data() + pos + 1, 0);
  }
  const StringPiece::size_type found = text.find(delimiter_, pos);
  // With no match, a zero-length piece at text.end() makes the rest of text the last piece.
  if (found == StringPiece::npos) return StringPiece(text.end(), 0);
  return StringPiece(text.data() + found,
                     static_cast<stringpiece_ssize_type>(delimiter_.size()));
}

AnyOf::AnyOf(StringPiece delimiters)
    : delimiters_(PieceToString(delimiters)) {}

StringPiece AnyOf::Find(StringPiece text, int pos) const {
  // An empty set cuts into single bytes, as in Literal::Find.
  if (delimiters_.empty() && text.size() > 0) {
    return StringPiece(text.data() + pos + 1, 0);
  }
  const StringPiece::size_type found = text.find_first_of(delimiters_, pos);
  if (found == StringPiece::npos) return StringPiece(text.end(), 0);
  // find_first_of matched a single byte of the set, so the consumed delimiter is always one byte.
  return StringPiece(text.data() + found, 1);
}

// With a width of 0, Find would cut at pos again and again without the position moving.
FixedWidth::FixedWidth(int length) : width_(length) { CHECK_GT(length, 0); }

StringPiece FixedWidth::Find(StringPiece text, int pos) const {
  // Cuts are zero-length, so the iterator advances exactly width_ bytes per piece; the comparison
  // is done in the unsigned size type. For "abcdefgh" and width 3, pos 0 and pos 3 give cuts at 3
  // and 6; at pos 6 only 2 bytes remain, 3 >= 2 holds, and "gh" runs to the end.
  if (width_ >= text.size() - pos) return StringPiece(text.end(), 0);
  return StringPiece(text.data() + pos + width_, 0);
}

}  // namespace delimiter
}  // namespace strings

namespace {

using strings::SkipEmpty;
using strings::delimiter::AnyOf;
using strings::internal::NoFilter;

AnyOf DelimiterSet(const char* delimiters) {
  return AnyOf(StringPiece(delimiters));
}

template <typename Splitter>
void AppendStrings(const Splitter& splitter, std::vector<std::string>* result) {
  // All pieces are gathered first, so result grows with a single resize; existing entries stay in
  // front.
  const std::vector<StringPiece> pieces = splitter;
  const size_t old_size = result->size();
  result->resize(old_size + pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    pieces[i].CopyToString(&(*result)[old_size + i]);
  }
}

template <typename Set, typename Splitter>
void InsertStrings(const Splitter& splitter, Set* result) {
  // Duplicates are dropped by the set itself; the hint affects only insertion speed, not content.
  auto hint = result->end();
  for (StringPiece piece : splitter) {
    hint = result->insert(hint, piece.ToString());
  }
}

}  // namespace

void SplitToStrings(const std::string& text, const char* delimiters,
                    std::vector<std::string>* result) {
  AppendStrings(strings::Split(text, DelimiterSet(delimiters), SkipEmpty()),
                result);
}

void SplitToStringsKeepEmpty(const std::string& text, const char* delimiters,
                             std::vector<std::string>* result) {
  AppendStrings(strings::Split(text, DelimiterSet(delimiters), NoFilter()),
                result);
}

void SplitToStringsWithLimit(const std::string& text, const char* delimiters,
                             int max_pieces,
                             std::vector<std::string>* result) {
  // 0 means no limit and is handled as a plain split that keeps empty pieces.
  if (max_pieces == 0) {
    SplitToStringsKeepEmpty(text, delimiters, result);
    return;
  }
  // Limit counts Find calls and honours the first limit of them, so max_pieces - 1 cuts give
  // max_pieces pieces. For "a,b,c" with 2, one cut gives "a"; the next Find returns text.end(), so
  // "b,c" stays whole. Values of 1 or below clamp to 0 cuts, which leaves the whole text as one
  // piece.
  AppendStrings(
      strings::Split(text,
                     strings::delimiter::Limit(DelimiterSet(delimiters),
                                               std::max(max_pieces - 1, 0)),
                     NoFilter()),
      result);
}

void SplitToPieces(StringPiece text, const char* delimiters,
                   std::vector<StringPiece>* result, bool omit_empty) {
  const AnyOf set = DelimiterSet(delimiters);
  // Two loops are needed because SkipEmpty and NoFilter give different Splitter types. The pieces
  // point into text, so text must outlive result.
  if (omit_empty) {
    for (StringPiece piece : strings::Split(text, set, SkipEmpty())) {
      result->push_back(piece);
    }
  } else {
    for (StringPiece piece : strings::Split(text, set, NoFilter())) {
      result->push_back(piece);
    }
  }
}

void SplitToStringSet(const std::string& text, const char* delimiters,
                      std::set<std::string>* result) {
  InsertStrings(strings::Split(text, DelimiterSet(delimiters), SkipEmpty()),
                result);
}

void SplitToStringHashSet(const std::string& text, const char* delimiters,
                          std::unordered_set<std::string>* result) {
  InsertStrings(strings::Split(text, DelimiterSet(delimiters), SkipEmpty()),
                result);
}

void SplitToStringHashMap(
    const std::string& text, const char* delimiters,
    std::unordered_map<std::string, std::string>* result) {
  // SkipEmpty drops empty pieces before pairing, so "a,,b" maps a to b.
  strings::Split(text, DelimiterSet(delimiters), SkipEmpty())
      .AddPairsTo(result);
}

std::vector<std::string> SplitAnyOfToVector(StringPiece text,
                                            StringPiece delimiters) {
  return strings::Split(text, AnyOf(delimiters), SkipEmpty());
}

bool SplitLineIntoKeyAndValues(const std::string& line,
                               const std::string& key_value_delimiters,
                               const std::string& value_value_delimiters,
                               std::string* key,
                               std::vector<std::string>* values) {
  key->clear();
  values->clear();
  // The key is everything before the first key/value delimiter byte, and it may be empty.
  const size_t key_end = line.find_first_of(key_value_delimiters);
  if (key_end == std::string::npos) {
    VLOG(1) << "cannot parse key from line: " << line;
    return false;
  }
  key->assign(line, 0, key_end);
  // The whole run of key/value delimiters is skipped. For "key = a b" with " =", key_end is 3 and
  // value_start is 6, so rest is "a b".
  const size_t value_start =
      line.find_first_not_of(key_value_delimiters, key_end);
  // On this failure, key keeps the text it was assigned above.
  if (value_start == std::string::npos) {
    VLOG(1) << "cannot parse value from line: " << line;
    return false;
  }
  const std::string rest = line.substr(value_start);
  if (value_value_delimiters.empty()) {
    values->push_back(rest);
    return true;
  }
  // values was cleared above, so it holds only this line's values. A rest made only of value
  // delimiters yields no pieces and fails below.
  SplitToStrings(rest, value_value_delimiters.c_str(), values);
  if (values->empty()) {
    VLOG(1) << "cannot parse value from line: " << line;
    return false;
  }
  return true;
}

bool SplitLineIntoKeyValuePairs(
    const std::string& line, const std::string& key_value_delimiters,
    const std::string& pair_delimiters,
    std::vector<std::pair<std::string, std::string>>* pairs) {
  pairs->clear();
  std::vector<std::string> pair_texts;
  // With no pair delimiters, the whole line is one pair.
  if (pair_delimiters.empty()) {
    pair_texts.push_back(line);
  } else {
    // Empty pair texts are dropped, so "a=1,,b=2" gives two pairs.
    SplitToStrings(line, pair_delimiters.c_str(), &pair_texts);
  }
  bool all_parsed = true;
  std::string key;
  std::vector<std::string> value;
  for (const std::string& pair_text : pair_texts) {
    // With an empty value-delimiter set, each success yields exactly one value and each failure
    // none, which the check below relies on. key and value are cleared inside each call, so
    // nothing carries over between pairs.
    if (!SplitLineIntoKeyAndValues(pair_text, key_value_delimiters, "", &key,
                                   &value)) {
      all_parsed = false;
    }
    CHECK_LE(value.size(), 1);
    // A failed pair is still added. With no key/value delimiter it becomes ("", ""); with a key
    // but nothing after it, "b=" becomes ("b", "").
    pairs->emplace_back(key, value.empty() ? std::string() : value[0]);
  }
  return all_parsed;
}
