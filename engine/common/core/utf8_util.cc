/*
 * Turns UTF-8 text into characters and back on top of DecodeUtf8 and EncodeUtf8, and answers
 * Unicode character classes. Splitting and reversing decode once and re-encode each code point
 * alone, so malformed bytes come out as the bytes of U+FFFD. CodePointsToUtf8 encodes through
 * EncodeCodePoint and adds its own four-byte cap.
 */
#include "engine/common/core/utf8_util.h"

#include <locale.h>
#include <wctype.h>

#include "engine/common/core/logger.h"
#include "engine/common/core/utf8_code_points.h"

namespace speech {
namespace lyrra {
namespace {

// The classification functions answer for ASCII only in the "C" locale, so
// they are asked in the C library's Unicode locale, which every program of
// the engine shares without touching the process locale.
locale_t UnicodeLocale() {
  // Built once on the first call and kept for the life of the process. If the locale is missing,
  // newlocale gives 0, and IsInClass then falls back to the plain classifier, which uses the
  // process's current locale.
  static const locale_t locale =
      newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

template <int (*Classify)(wint_t, locale_t), int (*ClassifyC)(wint_t)>
bool IsInClass(int32_t code_point) {
  const locale_t locale = UnicodeLocale();
  const wint_t c = static_cast<wint_t>(code_point);
  return locale != static_cast<locale_t>(0) ? Classify(c, locale) != 0
                                            : ClassifyC(c) != 0;
}

// Limits CodePointsToUtf8 to values up to 0x1FFFFF, although EncodeCodePoint writes forms of up to
// six bytes.
constexpr int kMaxBytesPerCharacter = 4;

}  // namespace

std::vector<int32_t> Utf8ToCodePoints(const std::string& text) {
  std::vector<int32_t> code_points;
  DecodeUtf8(text, &code_points);
  return code_points;
}

std::vector<std::string> SplitUtf8Characters(const std::string& text) {
  std::vector<std::string> characters;
  for (int32_t code_point : Utf8ToCodePoints(text)) {
    characters.push_back(EncodeUtf8({code_point}));
  }
  return characters;
}

std::string ReverseUtf8(const std::string& text) {
  const std::vector<std::string> characters = SplitUtf8Characters(text);
  std::string reversed;
  // Only a hint: each malformed byte grows to the three bytes of U+FFFD, and a cut-short sequence
  // is dropped.
  reversed.reserve(text.size());
  for (auto it = characters.rbegin(); it != characters.rend(); ++it) {
    reversed += *it;
  }
  return reversed;
}

bool CodePointsToUtf8(const std::vector<int32_t>& code_points,
                      std::string* text) {
  text->clear();
  for (size_t i = 0; i < code_points.size(); ++i) {
    char bytes[6];
    int num_bytes = 0;
    if (!EncodeCodePoint(code_points[i], &num_bytes, bytes)) {
      LYRRA_LOG_ERROR("Failed to encode unicode character at offset %d",
                      static_cast<int>(i));
      return false;
    }
    if (num_bytes > kMaxBytesPerCharacter) {
      LYRRA_LOG_ERROR("Invalid utf8 buffer size: %d", num_bytes);
      return false;
    }
    text->append(bytes, num_bytes);
  }
  return true;
}

bool EncodeCodePoint(int32_t code_point, int* num_bytes, char* bytes) {
  static const uint32_t kLimits[] = {0x7F,     0x7FF,     0xFFFF,
                                     0x1FFFFF, 0x3FFFFFF, 0x7FFFFFFF};
  static const unsigned char kLeadMarks[] = {0x00, 0xC0, 0xE0,
                                             0xF0, 0xF8, 0xFC};
  uint32_t c = static_cast<uint32_t>(code_point);
  // A negative code point becomes a value above 0x7FFFFFFF here and is rejected.
  if (c > 0x7FFFFFFF) return false;
  if (c == 0) {
    *num_bytes = 0;
    return true;
  }
  // Takes the first limit not below c, so 0x20AC gives n = 3; the loop always ends by the sixth
  // limit.
  int n = 1;
  while (c > kLimits[n - 1]) ++n;
  *num_bytes = n;
  if (bytes == nullptr) return true;
  // Fills continuation bytes from the end, six bits each, and puts what is left of c in the lead
  // byte: for 0x20AC this writes AC, then 82, then E2.
  for (int i = n - 1; i > 0; --i) {
    bytes[i] = static_cast<char>(0x80 | (c & 0x3F));
    c >>= 6;
  }
  bytes[0] = static_cast<char>(kLeadMarks[n - 1] | c);
  return true;
}

bool DecodeByte(const std::string& text, int* position, int32_t* code_point) {
  if (*position < 0 || static_cast<size_t>(*position) >= text.size()) {
    return false;
  }
  *code_point = static_cast<signed char>(text[*position]);
  ++*position;
  return true;
}

bool CopyUtf8Text(const std::string& input, std::string* output) {
  *output = input;
  return true;
}

bool IsAlphaCodePoint(int32_t code_point) {
  return IsInClass<iswalpha_l, iswalpha>(code_point);
}

bool IsDigitCodePoint(int32_t code_point) {
  return IsInClass<iswdigit_l, iswdigit>(code_point);
}

bool IsSpaceCodePoint(int32_t code_point) {
  return IsInClass<iswspace_l, iswspace>(code_point);
}

bool IsPunctuationCodePoint(int32_t code_point) {
  return IsInClass<iswpunct_l, iswpunct>(code_point);
}

}  // namespace lyrra
}  // namespace speech
