// A concrete text reader and writer of the model-set format, and a writer
// that records its calls, for tests and fuzzing.
//
// Written form: keywords in angle brackets ("<MEAN>"), a macro reference as
// '~' and its letter ("~u"), names as written (in double quotes), decimal
// integers, floats with 9 significant digits, items of a line separated by
// one blank. TextReader reads that form back; with the binary flag set,
// ReadBinaryShort takes two bytes (little-endian) from the source.

#ifndef VOICE_BUILDING_HMM_ODRAN_MMI_TESTING_TEXT_MODEL_IO_H_
#define VOICE_BUILDING_HMM_ODRAN_MMI_TESTING_TEXT_MODEL_IO_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "voice_building/hmm/odran/mmi/mmi_reader.h"
#include "voice_building/hmm/odran/mmi/mmi_writer.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {

class TextReader : public Reader {
 public:
  explicit TextReader(FileResource* source) : Reader(source) {}

  // A word starting with '~' is a macro token of the next letter; any other
  // word has its keyword's kind (kNullKind for no keyword).
  bool ReadToken(Token* out, const char* delimiters) override;
  // A word; a name in double quotes is returned without them.
  bool ReadString(std::string* out, const char* delimiters) override;
  bool ReadInt(int32_t* out) override;
  // -32768 to 65535; values above 32767 keep their low 16 bits.
  bool ReadShort(int16_t* out) override;
  bool ReadBinaryShort(int16_t* out) override;
  bool ReadFloat(float* out) override;
  bool ReadDouble(double* out) override;
  // "line N", N counting from 1.
  std::string Where() override;

 private:
  // The next word after delimiters, and the delimiter after it; false at
  // the end.
  bool ReadWord(std::string* word, const char* delimiters);
  int Next();

  int line_ = 1;
};

class TextWriter : public Writer {
 public:
  explicit TextWriter(FileResource* output) : Writer(output) {}

  bool WriteToken(const Token& token) override;
  bool WriteString(const std::string& text) override;
  bool WriteInt(int32_t value) override;
  bool WriteShort(int16_t value) override;
  bool WriteFloat(float value) override;
  bool EndLine() override;

 private:
  bool Put(const std::string& item);

  bool line_start_ = true;
};

// Records each call as text: "<MEAN>", "~u", "\"name\"", "int 3",
// "short 2", "float 0.25", "EOL". Fails every call after `fail_after`
// successful ones (never, by default).
class RecordingWriter : public Writer {
 public:
  explicit RecordingWriter(int fail_after = -1)
      : Writer(nullptr), fail_after_(fail_after) {}

  bool WriteToken(const Token& token) override;
  bool WriteString(const std::string& text) override;
  bool WriteInt(int32_t value) override;
  bool WriteShort(int16_t value) override;
  bool WriteFloat(float value) override;
  bool EndLine() override;

  const std::vector<std::string>& calls() const { return calls_; }
  // The calls joined by blanks, "EOL" as a newline.
  std::string Text() const;

 private:
  bool Record(const std::string& call);

  int fail_after_;
  std::vector<std::string> calls_;
};

// The text form of a token: "<KEYWORD>" or "~x".
std::string TokenText(const Token& token);

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // VOICE_BUILDING_HMM_ODRAN_MMI_TESTING_TEXT_MODEL_IO_H_
