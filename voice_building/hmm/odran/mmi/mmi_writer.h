// Writer: the abstract sink every kind of a model set writes itself
// through. The kinds decide what is written and in which order; a concrete
// writer decides how tokens, numbers, strings and line ends look.
//
// Writing protocol: keywords and macro headers through WriteToken, names
// through WriteString (already in double quotes), the count after NUMMIXES
// through WriteInt, other integers through WriteShort, floats through
// WriteFloat, line ends through EndLine. The first false ends a kind's write.

#ifndef VOICE_BUILDING_HMM_ODRAN_MMI_MMI_WRITER_H_
#define VOICE_BUILDING_HMM_ODRAN_MMI_MMI_WRITER_H_

#include <cstdint>
#include <string>

#include "engine/common/core/file_resource.h"
#include "voice_building/hmm/odran/mmi/mmi_macro.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {

class Writer {
 public:
  // `output` is borrowed; it may be null for writers that keep no file.
  explicit Writer(FileResource* output) : output_(output) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  virtual ~Writer() = default;

  virtual bool WriteToken(const Token& token) = 0;
  virtual bool WriteString(const std::string& text) = 0;
  virtual bool WriteInt(int32_t value) = 0;
  virtual bool WriteShort(int16_t value) = 0;
  virtual bool WriteFloat(float value) = 0;
  virtual bool EndLine() = 0;

  // WriteToken of the writer's own current token.
  bool WriteCurrentToken() { return WriteToken(current_); }
  Token& current_token() { return current_; }

 protected:
  FileResource* output() const { return output_; }

 private:
  FileResource* output_;
  Token current_;
};

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // VOICE_BUILDING_HMM_ODRAN_MMI_MMI_WRITER_H_
