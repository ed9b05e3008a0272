// Reader: the abstract source of model-set text (or its binary form) that
// the readers of means, variances, mixtures and transitions take tokens,
// names and numbers from. A concrete reader supplies the pure operations.
//
// Reading protocol: a construct reader starts with the construct's first
// token as the current token, reads the rest with the value operations and
// ends with ReadNextToken, leaving the token after the construct current.

#ifndef VOICE_BUILDING_HMM_ODRAN_MMI_MMI_READER_H_
#define VOICE_BUILDING_HMM_ODRAN_MMI_MMI_READER_H_

#include <cstdint>
#include <string>

#include "engine/common/core/file_resource.h"
#include "voice_building/hmm/odran/mmi/mmi_macro.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {

// The delimiters every reader of the model-set code splits words at.
extern const char kDelimiters[];  // " \t\n\r<>"

class Reader {
 public:
  // `source` is borrowed.
  explicit Reader(FileResource* source) : source_(source) {}
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  virtual ~Reader() = default;

  // The next token, words split at `delimiters`. False at the end.
  virtual bool ReadToken(Token* out, const char* delimiters) = 0;
  // The next word, without the double quotes a writer put around a name.
  virtual bool ReadString(std::string* out, const char* delimiters) = 0;
  virtual bool ReadInt(int32_t* out) = 0;
  virtual bool ReadShort(int16_t* out) = 0;
  // A 16-bit value of the binary form.
  virtual bool ReadBinaryShort(int16_t* out) = 0;
  virtual bool ReadFloat(float* out) = 0;
  virtual bool ReadDouble(double* out) = 0;
  // Where the reader stands, for messages.
  virtual std::string Where() = 0;

  // ReadToken into *out; *out becomes the current token either way.
  bool NextToken(Token* out, const char* delimiters);
  // ReadToken into the current token with kDelimiters.
  bool ReadNextToken();
  Token CurrentToken() const { return current_; }

  bool SkipInt();
  bool SkipFloat();
  bool SkipDouble();
  bool SkipString();

  // One byte of the source; false, *out unchanged, at its end.
  bool GetChar(char* out);
  // Steps the source back over `c`; true.
  bool UngetChar(char c);

  void SetBinary(bool binary) { binary_ = binary; }
  bool IsBinary() const { return binary_; }

 protected:
  FileResource* source() const { return source_; }

 private:
  FileResource* source_;
  bool binary_ = false;
  Token current_;
};

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // VOICE_BUILDING_HMM_ODRAN_MMI_MMI_READER_H_
