// FileResource: the engine's abstract random-access file.
//
// Every engine data file is read through a FileResource; readers never know
// which kind they hold. The kinds differ where the contract leaves room:
//
//   - A memory kind (IsMemoryResource() true) holds the whole contents in
//     memory: Data() points at the current position and loaders may keep
//     pointers into it for as long as the resource lives. Seeks outside
//     0..Size() are refused, Eof() is true as soon as the position reaches
//     the size, and nothing can be written.
//   - A stream kind has Data() null, seeks as stdio does, and reports Eof()
//     only after a read ran into the end.
//
// Readers that must work with every kind stop on Eof() or on a short Read(),
// never seek outside 0..Size(), and call Data() only after
// IsMemoryResource() returned true.
//
// A resource and its position belong to one user at a time; Clone() gives a
// second user its own position over the same contents.

#ifndef ENGINE_COMMON_CORE_FILE_RESOURCE_H_
#define ENGINE_COMMON_CORE_FILE_RESOURCE_H_

#include <cstdint>
#include <memory>
#include <string>

namespace speech {
namespace lyrra {

class FileResource {
 public:
  FileResource() = default;
  FileResource(const FileResource&) = delete;
  FileResource& operator=(const FileResource&) = delete;
  // Closes or releases what the kind holds.
  virtual ~FileResource() = default;

  // A new resource over the same contents with its own position (at the
  // start); null when it cannot be made.
  virtual std::unique_ptr<FileResource> Clone() const = 0;
  // The name the resource was opened under; empty until an Open succeeds.
  virtual std::string GetName() const { return name_; }
  // Total size in bytes.
  virtual int64_t Size() = 0;
  // Opens the named file. Kinds that cannot write return false when
  // `writable` is true. `extra` is unused; callers pass 0.
  virtual bool Open(const std::string& name, bool writable, void* extra) = 0;
  // whence 0: from the start, 1: from the current position, 2: from the
  // end. True when the position was set.
  virtual bool Seek(int whence, int64_t offset) = 0;
  // Current position in bytes from the start.
  virtual int64_t Tell() const = 0;
  // The contents at the current position, valid while the resource lives;
  // null unless IsMemoryResource().
  virtual const char* Data() const = 0;
  virtual bool IsMemoryResource() const = 0;
  virtual bool Eof() const = 0;
  // True when the resource was opened for writing.
  bool IsWritable() const { return writable_; }
  // Pushes written data out; true on success (always, for kinds that never
  // write).
  virtual bool Flush() = 0;
  // Position back to 0.
  virtual void Rewind() = 0;
  // Copies whole elements from the position into `buffer` and advances.
  // Returns the number of whole elements copied: at most `count`, 0 when
  // `element_size` or `count` is 0 or nothing is left.
  virtual int64_t Read(void* buffer, int64_t element_size, int64_t count) = 0;
  // The next byte as 0..255 and advance; -1 at the end.
  virtual int GetChar() = 0;
  // Steps back one byte (never before the start); returns c.
  virtual int UngetChar(int c) = 0;
  // fgets semantics: reads at most size - 1 bytes, stopping after a newline
  // (kept), terminates the text and returns `buffer`; null when the end came
  // before any byte was read.
  virtual char* GetLine(char* buffer, int size) = 0;
  // Writes whole elements at the position; returns the number written (0
  // for kinds that cannot write). Callers use Write, which checks first.
  virtual int64_t WriteRaw(const void* data, int64_t element_size,
                           int64_t count) = 0;

  // WriteRaw after checking that the resource was opened for writing, is
  // not a memory resource and `data` is not null (each failure logs an
  // error and returns 0). A count or element size of 0 writes nothing.
  int64_t Write(const void* data, int64_t element_size, int64_t count);
  // Formats the whole text, whatever its length, and passes it to WriteRaw.
  // Makes none of Write's checks. Returns WriteRaw's result.
  int64_t Printf(const char* format, ...)
      __attribute__((format(printf, 2, 3)));
  // Writes the low byte of c; returns c, or -1 when it was not written.
  int PutChar(int c);
  // Writes the text without its terminator; 1 when all of it was written,
  // else -1.
  int PutString(const char* text);

  // Replaces *out with the resource's contents from its first byte, at most
  // `max_bytes` of them (about 1 GiB when negative). Returns the number of
  // bytes in *out, or -1 for a null `out` or a failed read.
  int64_t ReadToString(std::string* out, int64_t max_bytes);

 protected:
  // For the kinds' Open.
  void set_name(const std::string& name) { name_ = name; }
  bool writable() const { return writable_; }
  void set_writable(bool writable) { writable_ = writable; }

 private:
  std::string name_;
  bool writable_ = false;
};

// Reads `count` values of T (1, 2, 4 or 8 bytes) with one Read; with `swap`,
// reverses the bytes of each value read. Returns the number read; values
// not read are left untouched.
template <typename T>
int64_t ReadValues(FileResource* resource, T* values, int64_t count,
                   bool swap) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 ||
                    sizeof(T) == 8,
                "ReadValues reads 1, 2, 4 or 8-byte values");
  const int64_t n = resource->Read(values, sizeof(T), count);
  if (swap && sizeof(T) > 1) {
    for (int64_t i = 0; i < n; ++i) {
      unsigned char* bytes = reinterpret_cast<unsigned char*>(values + i);
      for (size_t lo = 0, hi = sizeof(T) - 1; lo < hi; ++lo, --hi) {
        const unsigned char b = bytes[lo];
        bytes[lo] = bytes[hi];
        bytes[hi] = b;
      }
    }
  }
  return n;
}

// ReadValues for a given width, e.g. ReadValues32 for int32_t, uint32_t or
// float.
template <typename T>
int64_t ReadValues8(FileResource* resource, T* values, int64_t count,
                    bool swap) {
  static_assert(sizeof(T) == 1, "ReadValues8 reads 1-byte values");
  return ReadValues(resource, values, count, swap);
}
template <typename T>
int64_t ReadValues16(FileResource* resource, T* values, int64_t count,
                     bool swap) {
  static_assert(sizeof(T) == 2, "ReadValues16 reads 2-byte values");
  return ReadValues(resource, values, count, swap);
}
template <typename T>
int64_t ReadValues32(FileResource* resource, T* values, int64_t count,
                     bool swap) {
  static_assert(sizeof(T) == 4, "ReadValues32 reads 4-byte values");
  return ReadValues(resource, values, count, swap);
}
template <typename T>
int64_t ReadValues64(FileResource* resource, T* values, int64_t count,
                     bool swap) {
  static_assert(sizeof(T) == 8, "ReadValues64 reads 8-byte values");
  return ReadValues(resource, values, count, swap);
}

// The zero bytes that pad a record of n bytes to a multiple of 4, as the
// engine's file forms do.
inline uint32_t PaddingTo4(uint64_t n) {
  return static_cast<uint32_t>((4 - n % 4) % 4);
}

// The next token: a run of bytes other than control characters (0-31, 127)
// and blanks, at most 8192 bytes long. The separator that ends a token is
// consumed. Empty at the end of the data.
std::string ReadToken(FileResource* resource);

// The next line, of any length, with StripWhitespace applied. Empty at the
// end of the data as for an empty line; test Eof() to tell them apart.
std::string ReadLine(FileResource* resource);

// Takes the next token of a terminated text in memory, skipping leading
// spaces, tabs and newlines; a CR just before the delimiter is dropped.
// *consumed becomes the index of the delimiter after the token (callers add
// 1 to skip it). Returns true when no token follows this one: the text
// ends right after it, or held no token at all.
bool ExtractToken(const char* text, std::string* token, int* consumed);

// Takes the first newline-terminated line (without "\n" or "\r\n");
// *consumed counts the line and its newline. Returns true, with nothing
// taken, when no complete line is left.
bool ExtractLine(const char* text, std::string* line, int* consumed);

// The path up to and including its last '/'; the whole path without one.
std::string GetDirname(const std::string& path);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_FILE_RESOURCE_H_
