/*
 * Implements Reader helpers on top of the concrete reader's pure operations: token reads that keep
 * the current token up to date, Skip calls that read a value into a local and drop it, and
 * single-byte access to the borrowed source.
 */
#include "voice_building/hmm/odran/mmi/mmi_reader.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {

const char kDelimiters[] = " \t\n\r<>";

bool Reader::NextToken(Token* out, const char* delimiters) {
  const bool ok = ReadToken(out, delimiters);
  // The current token takes *out even when the read fails.
  current_ = *out;
  return ok;
}

bool Reader::ReadNextToken() { return ReadToken(&current_, kDelimiters); }

bool Reader::SkipInt() {
  int32_t value;
  return ReadInt(&value);
}

bool Reader::SkipFloat() {
  float value;
  return ReadFloat(&value);
}

bool Reader::SkipDouble() {
  double value;
  return ReadDouble(&value);
}

bool Reader::SkipString() {
  std::string word;
  return ReadString(&word, kDelimiters);
}

bool Reader::GetChar(char* out) {
  const int c = source_->GetChar();
  if (c < 0) return false;
  *out = static_cast<char>(c);
  return true;
}

bool Reader::UngetChar(char c) {
  source_->UngetChar(static_cast<unsigned char>(c));
  return true;
}

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
