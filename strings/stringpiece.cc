/*
 * Implements the out-of-line StringPiece members: checked sub-piece constructors, prefix and
 * suffix consumption, ordering, copying into strings, the forward and backward searches, substr
 * and stream output. Searches for a set of bytes build a 256-flag ByteTable once and then scan;
 * single-byte sets fall back to the char searches. Every search returns npos when nothing is
 * found.
 */
#include "strings/stringpiece.h"

#include <algorithm>
#include <ostream>

#include "base/logging.h"

namespace {

typedef StringPiece::size_type size_type;

// One flag per byte value, indexed unsigned.
struct ByteTable {
  explicit ByteTable(StringPiece set) {
    for (stringpiece_ssize_type i = 0; i < set.size(); ++i) {
      member[static_cast<unsigned char>(set.data()[i])] = true;
    }
  }
  // The byte is cast to unsigned char so that bytes 0x80 and up index 128..255 rather than
  // negative slots.
  bool operator[](char c) const { return member[static_cast<unsigned char>(c)]; }
  bool member[256] = {};
};

}  // namespace

// The out-of-class definition gives npos storage for uses that bind it by reference.
constexpr StringPiece::size_type StringPiece::npos;

StringPiece::StringPiece(StringPiece x, stringpiece_ssize_type pos)
    : ptr_(x.ptr_), length_(x.length_) {
  CHECK_LE(0, pos);
  CHECK_LE(pos, x.length_);
  ptr_ += pos;
  length_ -= pos;
}

StringPiece::StringPiece(StringPiece x, stringpiece_ssize_type pos,
                         stringpiece_ssize_type len)
    : ptr_(x.ptr_), length_(x.length_) {
  CHECK_LE(0, pos);
  CHECK_LE(pos, x.length_);
  CHECK_GE(len, 0);
  ptr_ += pos;
  // len is clipped to what remains after pos: ("hello", 3, 100) gives length min(2, 100) = 2,
  // "lo".
  length_ = std::min(x.length_ - pos, len);
}

void StringPiece::LogFatalSizeTooBig(size_t size, const char* details) {
  LOG(FATAL) << "size too big: " << size << " details: " << details;
}

bool StringPiece::ConsumePrefix(StringPiece x) {
  if (!starts_with(x)) return false;
  ptr_ += x.length_;
  length_ -= x.length_;
  return true;
}

bool StringPiece::ConsumeSuffix(StringPiece x) {
  if (!ends_with(x)) return false;
  length_ -= x.length_;
  return true;
}

int StringPiece::compare(StringPiece x) const {
  const stringpiece_ssize_type common = std::min(length_, x.length_);
  // memcmp is skipped when there is nothing to compare, since either pointer may be null. It
  // orders bytes as unsigned char, so "\xff" sorts after "a".
  const int r = common == 0 ? 0 : memcmp(ptr_, x.ptr_, common);
  if (r != 0) return r;
  if (length_ < x.length_) return -1;
  if (length_ > x.length_) return 1;
  return 0;
}

void StringPiece::CopyToString(std::string* target) const {
  // A null pointer is replaced by "" so assign never receives null; the target becomes empty.
  target->assign(ptr_ == nullptr ? "" : ptr_, length_);
}

void StringPiece::AppendToString(std::string* target) const {
  if (length_ > 0) target->append(ptr_, length_);
}

size_type StringPiece::copy(char* buf, size_type n, size_type pos) const {
  // pos is unsigned, so pos > size() would wrap the subtraction. Example: "hello", n 8, pos 2
  // gives min(8, 3) = 3 bytes.
  const size_type count = std::min(n, static_cast<size_type>(length_) - pos);
  if (count > 0) memcpy(buf, ptr_ + pos, count);
  return count;
}

size_type StringPiece::find(StringPiece s, size_type pos) const {
  const size_type length = length_;
  const size_type s_length = s.length_;
  // On an empty piece only an empty needle at pos 0 matches; a pos past the end never matches.
  if (length == 0 || pos > length) {
    return length == 0 && s_length == 0 && pos == 0 ? 0 : npos;
  }
  // An empty needle matches at pos itself, up to pos == length: "abcabc" with pos 6 gives 6.
  if (s_length == 0) return pos;
  if (s_length > length - pos) return npos;
  const char* last_start = ptr_ + (length - s_length);
  // memchr jumps to the next byte equal to the needle's first byte at or before last_start, and
  // memcmp then confirms the whole needle. On a mismatch the loop's ++p resumes just after that
  // hit. For "aab" and "abb", last_start is 0, the hit at 0 fails, and p becomes 1, ending the
  // loop.
  for (const char* p = ptr_ + pos; p <= last_start; ++p) {
    p = static_cast<const char*>(
        memchr(p, s.ptr_[0], static_cast<size_t>(last_start - p) + 1));
    if (p == nullptr) return npos;
    if (memcmp(p, s.ptr_, s_length) == 0) return p - ptr_;
  }
  return npos;
}

size_type StringPiece::find(char c, size_type pos) const {
  if (length_ <= 0 || pos >= static_cast<size_type>(length_)) return npos;
  const void* hit = memchr(ptr_ + pos, c, length_ - pos);
  return hit == nullptr ? npos : static_cast<const char*>(hit) - ptr_;
}

size_type StringPiece::rfind(StringPiece s, size_type pos) const {
  if (length_ < s.length_) return npos;
  // An empty needle matches at min(size, pos).
  if (s.length_ == 0) return std::min(static_cast<size_type>(length_), pos);
  const size_type last_start =
      std::min(static_cast<size_type>(length_ - s.length_), pos);
  // p-- > 0 visits last_start down to 0 without unsigned underflow. For "abcabc".rfind("ab", 2),
  // last_start is min(4, 2) = 2, so 2, 1 and 0 are tried and 0 matches.
  for (size_type p = last_start + 1; p-- > 0;) {
    if (ptr_[p] == s.ptr_[0] && memcmp(ptr_ + p, s.ptr_, s.length_) == 0) {
      return p;
    }
  }
  return npos;
}

size_type StringPiece::rfind(char c, size_type pos) const {
  if (length_ <= 0) return npos;
  // pos is clamped to the last byte before the downward scan.
  for (size_type p = std::min(pos, static_cast<size_type>(length_ - 1)) + 1;
       p-- > 0;) {
    if (ptr_[p] == c) return p;
  }
  return npos;
}

size_type StringPiece::find_first_of(StringPiece s, size_type pos) const {
  if (length_ <= 0 || s.length_ <= 0) return npos;
  if (s.length_ == 1) return find(s.ptr_[0], pos);
  const ByteTable table(s);
  // A pos at or beyond the end skips the loop and gives npos.
  for (size_type p = pos; p < static_cast<size_type>(length_); ++p) {
    if (table[ptr_[p]]) return p;
  }
  return npos;
}

size_type StringPiece::find_first_not_of(StringPiece s, size_type pos) const {
  if (length_ <= 0 || pos >= static_cast<size_type>(length_)) return npos;
  // The pos check above comes first, so pos is a valid index here.
  if (s.length_ <= 0) return pos;  // every byte is outside the empty set
  if (s.length_ == 1) return find_first_not_of(s.ptr_[0], pos);
  const ByteTable table(s);
  for (size_type p = pos; p < static_cast<size_type>(length_); ++p) {
    if (!table[ptr_[p]]) return p;
  }
  return npos;
}

size_type StringPiece::find_first_not_of(char c, size_type pos) const {
  if (length_ <= 0) return npos;
  for (size_type p = pos; p < static_cast<size_type>(length_); ++p) {
    if (ptr_[p] != c) return p;
  }
  return npos;
}

size_type StringPiece::find_last_of(StringPiece s, size_type pos) const {
  if (length_ <= 0 || s.length_ <= 0) return npos;
  if (s.length_ == 1) return rfind(s.ptr_[0], pos);
  const ByteTable table(s);
  for (size_type p = std::min(pos, static_cast<size_type>(length_ - 1)) + 1;
       p-- > 0;) {
    if (table[ptr_[p]]) return p;
  }
  return npos;
}

size_type StringPiece::find_last_not_of(StringPiece s, size_type pos) const {
  if (length_ <= 0) return npos;
  // An empty set yields the clamped start: "a-b_c" with the default pos gives 4.
  const size_type start = std::min(pos, static_cast<size_type>(length_ - 1));
  if (s.length_ <= 0) return start;
  if (s.length_ == 1) {
    for (size_type p = start + 1; p-- > 0;) {
      if (ptr_[p] != s.ptr_[0]) return p;
    }
    return npos;
  }
  const ByteTable table(s);
  for (size_type p = start + 1; p-- > 0;) {
    if (!table[ptr_[p]]) return p;
  }
  return npos;
}

StringPiece StringPiece::substr(size_type pos, size_type n) const {
  const size_type length = length_;
  // Both pos and n are clamped, never checked: "hello".substr(10, 3) is empty and points at data()
  // + 5.
  if (pos > length) pos = length;
  if (n > length - pos) n = length - pos;
  return StringPiece(ptr_ + pos, static_cast<stringpiece_ssize_type>(n));
}

bool StringPieceEqual(const char* a, int a_length, const char* b,
                      int b_length) {
  if (a_length != b_length) return false;
  // Equal pointers or zero lengths compare equal without reading, so a null pointer with length 0
  // equals any empty range.
  return a == b || a_length <= 0 || memcmp(a, b, a_length) == 0;
}

std::ostream& operator<<(std::ostream& o, StringPiece piece) {
  // write is unformatted, so embedded NULs reach the stream and no width or fill applies.
  o.write(piece.data(), piece.size());
  return o;
}
