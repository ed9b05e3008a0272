// StringPiece: a non-owning view of a run of bytes (pointer and signed
// 32-bit length), passed by value. The viewed bytes must outlive the piece.
// Bytes are arbitrary, embedded NULs included; the view is not
// NUL-terminated.
//
// Positions and counts are unsigned 32-bit; searches that find nothing
// return StringPiece::npos (all ones), which as a count means "to the end".
// Texts longer than 2147483647 bytes cannot be viewed: building a piece
// from one ends the process.

#ifndef STRINGS_STRINGPIECE_H_
#define STRINGS_STRINGPIECE_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>

typedef int32_t stringpiece_ssize_type;

class StringPiece {
 public:
  typedef uint32_t size_type;
  typedef const char* const_iterator;
  static constexpr size_type npos = static_cast<size_type>(-1);

  StringPiece() : ptr_(nullptr), length_(0) {}
  // A null C string gives the empty piece with a null pointer.
  StringPiece(const char* str)  // NOLINT(runtime/explicit)
      : ptr_(str), length_(str == nullptr ? 0 : CheckedLength(strlen(str))) {}
  StringPiece(const std::string& str)  // NOLINT(runtime/explicit)
      : ptr_(str.data()), length_(CheckedLength(str.size())) {}
  StringPiece(const char* offset, stringpiece_ssize_type len)
      : ptr_(offset), length_(len) {
    assert(len >= 0);
  }
  // The bytes of x from pos on; at most len of them. pos must lie within
  // x and len must not be negative, or the process ends.
  StringPiece(StringPiece x, stringpiece_ssize_type pos);
  StringPiece(StringPiece x, stringpiece_ssize_type pos,
              stringpiece_ssize_type len);

  void set(const char* data, stringpiece_ssize_type len) {
    assert(len >= 0);
    ptr_ = data;
    length_ = len;
  }
  void set(const char* str) {
    ptr_ = str;
    length_ = str == nullptr ? 0 : CheckedLength(strlen(str));
  }
  void clear() {
    ptr_ = nullptr;
    length_ = 0;
  }

  const char* data() const { return ptr_; }
  stringpiece_ssize_type size() const { return length_; }
  stringpiece_ssize_type length() const { return length_; }
  bool empty() const { return length_ == 0; }
  const_iterator begin() const { return ptr_; }
  const_iterator end() const { return ptr_ + length_; }

  char operator[](stringpiece_ssize_type i) const {
    assert(0 <= i);
    assert(i < length_);
    return ptr_[i];
  }

  void remove_prefix(stringpiece_ssize_type n) {
    assert(length_ >= n);
    ptr_ += n;
    length_ -= n;
  }
  void remove_suffix(stringpiece_ssize_type n) {
    assert(length_ >= n);
    length_ -= n;
  }

  bool starts_with(StringPiece x) const {
    return length_ >= x.length_ &&
           (x.length_ == 0 || memcmp(ptr_, x.ptr_, x.length_) == 0);
  }
  bool ends_with(StringPiece x) const {
    return length_ >= x.length_ &&
           (x.length_ == 0 ||
            memcmp(ptr_ + (length_ - x.length_), x.ptr_, x.length_) == 0);
  }
  // When the piece starts (ends) with x, drops it and returns true.
  bool ConsumePrefix(StringPiece x);
  bool ConsumeSuffix(StringPiece x);

  // Byte-wise (unsigned) three-way comparison.
  int compare(StringPiece x) const;

  std::string ToString() const { return std::string(data(), size()); }
  // target becomes exactly the viewed bytes.
  void CopyToString(std::string* target) const;
  void AppendToString(std::string* target) const;
  // Copies min(n, size() - pos) bytes from pos into buf; pos <= size().
  size_type copy(char* buf, size_type n, size_type pos = 0) const;

  bool contains(StringPiece s) const { return find(s, 0) != npos; }

  size_type find(StringPiece s, size_type pos = 0) const;
  size_type find(char c, size_type pos = 0) const;
  size_type rfind(StringPiece s, size_type pos = npos) const;
  size_type rfind(char c, size_type pos = npos) const;

  size_type find_first_of(StringPiece s, size_type pos = 0) const;
  size_type find_first_of(char c, size_type pos = 0) const {
    return find(c, pos);
  }
  size_type find_first_not_of(StringPiece s, size_type pos = 0) const;
  size_type find_first_not_of(char c, size_type pos = 0) const;
  size_type find_last_of(StringPiece s, size_type pos = npos) const;
  size_type find_last_of(char c, size_type pos = npos) const {
    return rfind(c, pos);
  }
  size_type find_last_not_of(StringPiece s, size_type pos = npos) const;

  // The bytes from min(pos, size()) on, at most n of them.
  StringPiece substr(size_type pos, size_type n = npos) const;

  // Ends the process: "size too big: <size> details: <details>".
  static void LogFatalSizeTooBig(size_t size, const char* details);

 private:
  static stringpiece_ssize_type CheckedLength(size_t size) {
    if (size > static_cast<size_t>(INT32_MAX)) {
      LogFatalSizeTooBig(size, "size_t to int conversion");
    }
    return static_cast<stringpiece_ssize_type>(size);
  }

  const char* ptr_;
  stringpiece_ssize_type length_;
};

// True when the two ranges hold the same bytes.
bool StringPieceEqual(const char* a, int a_length, const char* b,
                      int b_length);

inline bool operator==(StringPiece x, StringPiece y) {
  return StringPieceEqual(x.data(), x.size(), y.data(), y.size());
}
inline bool operator!=(StringPiece x, StringPiece y) { return !(x == y); }
inline bool operator<(StringPiece x, StringPiece y) {
  return x.compare(y) < 0;
}
inline bool operator>(StringPiece x, StringPiece y) { return y < x; }
inline bool operator<=(StringPiece x, StringPiece y) { return !(y < x); }
inline bool operator>=(StringPiece x, StringPiece y) { return !(x < y); }

// Writes the viewed bytes unformatted.
std::ostream& operator<<(std::ostream& o, StringPiece piece);

#endif  // STRINGS_STRINGPIECE_H_
