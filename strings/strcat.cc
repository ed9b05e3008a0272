/*
 * Joins lists of StringPiece into a std::string for the StrCat and StrAppend templates. Both sum
 * the piece sizes, size the target once, copy each piece in order through Append, then check that
 * the cursor stopped exactly at the end.
 */
#include "strings/strcat.h"

#include <cstring>

#include "base/logging.h"

namespace strings_internal {

namespace {

// An empty piece may have a null pointer, so memcpy is skipped for it.
char* Append(char* out, StringPiece piece) {
  if (piece.size() > 0) memcpy(out, piece.data(), piece.size());
  return out + piece.size();
}

}  // namespace

std::string CatPieces(std::initializer_list<StringPiece> pieces) {
  size_t size = 0;
  for (StringPiece piece : pieces) size += piece.size();
  std::string result;
  result.resize(size);
  char* const begin = &result[0];
  char* out = begin;
  for (StringPiece piece : pieces) out = Append(out, piece);
  CHECK_EQ(out, begin + result.size());
  return result;
}

void AppendPieces(std::string* result,
                  std::initializer_list<StringPiece> pieces) {
  // The pieces are named a, b, c, ... in the message, as in the call.
  char name = 'a';
  for (StringPiece piece : pieces) {
    // Unsigned wraparound gives a piece lying below result's bytes a huge offset, so it passes.
    // Only a piece starting inside result, or exactly at its end, fails. This runs before the
    // resize below, which may move result's buffer.
    const uintptr_t offset = reinterpret_cast<uintptr_t>(piece.data()) -
                             reinterpret_cast<uintptr_t>(result->data());
    const uintptr_t size = result->size();
    if (!(offset > size)) {
      LOG(FATAL) << "Check failed: uintptr_t((" << name
                 << ").data() - (*result).data())>uintptr_t((*result).size()) "
                 << offset << ">" << size;
    }
    ++name;
  }
  // One piece needs no cursor work: AppendToString grows result itself.
  if (pieces.size() == 1) {
    pieces.begin()->AppendToString(result);
    return;
  }
  const size_t old_size = result->size();
  size_t size = old_size;
  for (StringPiece piece : pieces) size += piece.size();
  result->resize(size);
  char* const begin = &(*result)[0];
  char* out = begin + old_size;
  for (StringPiece piece : pieces) out = Append(out, piece);
  CHECK_EQ(out, begin + result->size());
}

}  // namespace strings_internal
