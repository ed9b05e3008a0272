// Splitting text into pieces at delimiters.
//
//   for (StringPiece word : strings::Split(line, strings::delimiter::Literal(" "),
//                                          strings::SkipEmpty())) { ... }
//   std::vector<std::string> fields;
//   SplitToStrings(line, ",;", &fields);   // at any of ',' and ';'
//
// A delimiter's Find(text, pos) returns the piece of text, at or after pos,
// that the split consumes; an empty piece at the end of text means there is
// no further delimiter. Pieces are views into the text. Without a filter a
// text yields an empty piece between adjacent delimiters, after a final
// delimiter, and for an empty (non-null) text.
//
// The Split* entry points take a C string of delimiter bytes (null: none)
// and append to their result; they never clear it.

#ifndef STRINGS_SPLIT_H_
#define STRINGS_SPLIT_H_

#include <cassert>
#include <iterator>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "strings/stringpiece.h"

namespace strings {
namespace delimiter {

// Splits at each occurrence of a string; an empty one cuts the text into
// single bytes.
class Literal {
 public:
  explicit Literal(StringPiece delimiter);
  StringPiece Find(StringPiece text, int pos) const;

 private:
  std::string delimiter_;
};

// Splits at each byte of a set; an empty set cuts the text into single
// bytes.
class AnyOf {
 public:
  explicit AnyOf(StringPiece delimiters);
  StringPiece Find(StringPiece text, int pos) const;

 private:
  std::string delimiters_;
};

// Cuts the text into pieces of `length` bytes (> 0), the last one shorter.
class FixedWidth {
 public:
  explicit FixedWidth(int length);
  StringPiece Find(StringPiece text, int pos) const;

 private:
  int width_;
};

// Honours only the first `limit` delimiters found; the rest of the text is
// then one piece. Each copy counts on its own.
template <typename Delimiter>
class LimitImpl {
 public:
  LimitImpl(Delimiter delimiter, int limit)
      : delimiter_(std::move(delimiter)), limit_(limit), count_(0) {}
  StringPiece Find(StringPiece text, int pos) {
    if (count_++ == limit_) return StringPiece(text.end(), 0);
    return delimiter_.Find(text, pos);
  }

 private:
  Delimiter delimiter_;
  int limit_;
  int count_;
};

template <typename Delimiter>
LimitImpl<Delimiter> Limit(Delimiter delimiter, int limit) {
  return LimitImpl<Delimiter>(std::move(delimiter), limit);
}

}  // namespace delimiter

// Passes only non-empty pieces.
struct SkipEmpty {
  bool operator()(StringPiece piece) const { return piece.size() != 0; }
};

namespace internal {

// Passes every piece.
struct NoFilter {
  bool operator()(StringPiece) const { return true; }
};

// Walks the pieces of a text that the predicate accepts.
template <typename Delimiter, typename Predicate = NoFilter>
class SplitIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = StringPiece;
  using difference_type = std::ptrdiff_t;
  using pointer = const StringPiece*;
  using reference = const StringPiece&;

  // Positioned on the first accepted piece (or at the end).
  SplitIterator(StringPiece text, Delimiter delimiter, Predicate predicate)
      : text_(text),
        position_(0),
        delimiter_(std::move(delimiter)),
        predicate_(std::move(predicate)),
        is_end_(false) {
    ++*this;
  }
  // The end iterator.
  SplitIterator(Delimiter delimiter, Predicate predicate)
      : position_(0),
        delimiter_(std::move(delimiter)),
        predicate_(std::move(predicate)),
        is_end_(true) {}

  reference operator*() const { return curr_; }
  pointer operator->() const { return &curr_; }

  SplitIterator& operator++() {
    do {
      if (curr_.end() == text_.end()) {
        is_end_ = true;
        return *this;
      }
      const StringPiece found_delimiter = delimiter_.Find(text_, position_);
      assert(found_delimiter.data() != NULL);
      assert(text_.begin() + position_ <= found_delimiter.begin());
      assert(found_delimiter.end() <= text_.end());
      curr_.set(text_.data() + position_,
                found_delimiter.data() - (text_.data() + position_));
      position_ += curr_.size() + found_delimiter.size();
    } while (!predicate_(curr_));
    return *this;
  }
  SplitIterator operator++(int) {
    SplitIterator old(*this);
    ++*this;
    return old;
  }

  bool at_end() const { return is_end_; }

  friend bool operator==(const SplitIterator& a, const SplitIterator& b) {
    if (a.is_end_ || b.is_end_) return a.is_end_ && b.is_end_;
    return a.text_.data() == b.text_.data() &&
           a.text_.size() == b.text_.size() && a.position_ == b.position_ &&
           StringPieceEqual(a.curr_.data(), a.curr_.size(), b.curr_.data(),
                            b.curr_.size());
  }
  friend bool operator!=(const SplitIterator& a, const SplitIterator& b) {
    return !(a == b);
  }

 private:
  StringPiece text_;
  int position_;  // bytes consumed, pieces and delimiters
  Delimiter delimiter_;
  Predicate predicate_;
  bool is_end_;
  StringPiece curr_;
};

}  // namespace internal

// The result of a split: a range of pieces, convertible to containers.
template <typename Delimiter, typename Predicate = internal::NoFilter>
class Splitter {
 public:
  using const_iterator = internal::SplitIterator<Delimiter, Predicate>;

  Splitter(StringPiece text, Delimiter delimiter, Predicate predicate)
      : text_(text),
        delimiter_(std::move(delimiter)),
        predicate_(std::move(predicate)) {}
  // Keeps `text` alive for as long as the splitter lives.
  Splitter(std::string&& text, Delimiter delimiter, Predicate predicate)
      : storage_(std::move(text)),
        owns_text_(true),
        text_(storage_),
        delimiter_(std::move(delimiter)),
        predicate_(std::move(predicate)) {}
  Splitter(const Splitter& other)
      : storage_(other.storage_),
        owns_text_(other.owns_text_),
        text_(owns_text_ ? StringPiece(storage_) : other.text_),
        delimiter_(other.delimiter_),
        predicate_(other.predicate_) {}
  Splitter& operator=(const Splitter&) = delete;

  const_iterator begin() const {
    return const_iterator(text_, delimiter_, predicate_);
  }
  const_iterator end() const { return const_iterator(delimiter_, predicate_); }

  operator std::vector<StringPiece>() const {
    return std::vector<StringPiece>(begin(), end());
  }
  operator std::vector<std::string>() const {
    const std::vector<StringPiece> pieces = *this;
    std::vector<std::string> strings(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
      pieces[i].CopyToString(&strings[i]);
    }
    return strings;
  }
  operator std::set<std::string>() const {
    std::set<std::string> result;
    for (StringPiece piece : *this) result.insert(piece.ToString());
    return result;
  }
  operator std::unordered_set<std::string>() const {
    std::unordered_set<std::string> result;
    for (StringPiece piece : *this) result.insert(piece.ToString());
    return result;
  }
  // The pieces alternate key, value, key, ...: a repeated key takes the
  // value after its last occurrence; a last key without a value gets "".
  operator std::unordered_map<std::string, std::string>() const {
    std::unordered_map<std::string, std::string> result;
    AddPairsTo(&result);
    return result;
  }
  // The same pairs added to *map; a last key without a value keeps the
  // value it already has there.
  void AddPairsTo(std::unordered_map<std::string, std::string>* map) const {
    for (const_iterator it = begin(); it != end();) {
      std::string& value = (*map)[it->ToString()];
      if (++it == end()) break;
      it->CopyToString(&value);
      ++it;
    }
  }

 private:
  std::string storage_;
  bool owns_text_ = false;
  StringPiece text_;
  Delimiter delimiter_;
  Predicate predicate_;
};

template <typename Delimiter, typename Predicate = internal::NoFilter>
Splitter<Delimiter, Predicate> Split(StringPiece text, Delimiter delimiter,
                                     Predicate predicate = Predicate()) {
  return Splitter<Delimiter, Predicate>(text, std::move(delimiter),
                                        std::move(predicate));
}

}  // namespace strings

// Non-empty pieces between any of the delimiter bytes, as new strings.
void SplitToStrings(const std::string& text, const char* delimiters,
                    std::vector<std::string>* result);
// Every piece, empty ones included.
void SplitToStringsKeepEmpty(const std::string& text, const char* delimiters,
                             std::vector<std::string>* result);
// Every piece, at most max_pieces of them (0: no limit); the last holds the
// rest of the text, delimiters included.
void SplitToStringsWithLimit(const std::string& text, const char* delimiters,
                             int max_pieces, std::vector<std::string>* result);
// Pieces viewing text.
void SplitToPieces(StringPiece text, const char* delimiters,
                   std::vector<StringPiece>* result, bool omit_empty);
void SplitToStringSet(const std::string& text, const char* delimiters,
                      std::set<std::string>* result);
void SplitToStringHashSet(const std::string& text, const char* delimiters,
                          std::unordered_set<std::string>* result);
// Non-empty pieces taken as key, value, key, value, ...; see
// Splitter::AddPairsTo.
void SplitToStringHashMap(const std::string& text, const char* delimiters,
                          std::unordered_map<std::string, std::string>* result);

// The non-empty pieces between any of the delimiter bytes, as new strings.
std::vector<std::string> SplitAnyOfToVector(StringPiece text,
                                            StringPiece delimiters);

// Splits "key<delims>value<delims>value..." : key is the text before the
// first key/value delimiter; the rest, after skipping key/value delimiters,
// is split at the value delimiters (none: one value). False, logged at
// VLOG(1), when there is no delimiter or no value.
bool SplitLineIntoKeyAndValues(const std::string& line,
                               const std::string& key_value_delimiters,
                               const std::string& value_value_delimiters,
                               std::string* key,
                               std::vector<std::string>* values);

// Splits "k=v,k=v" into pairs: a pair without a key/value delimiter is
// added as ("", "") and makes the result false.
bool SplitLineIntoKeyValuePairs(
    const std::string& line, const std::string& key_value_delimiters,
    const std::string& pair_delimiters,
    std::vector<std::pair<std::string, std::string>>* pairs);

#endif  // STRINGS_SPLIT_H_
