#include "engine/common/core/utf8_code_points.h"

namespace speech {
namespace lyrra {
namespace {

constexpr int32_t kReplacementCharacter = 0xFFFD;

// The smallest value that needs a sequence of `length` bytes; anything below
// it in a sequence that long is an overlong form.
uint32_t SmallestValueOfLength(int length) {
  static const uint32_t kSmallest[7] = {0,       0,        0x80,     0x800,
                                        0x10000, 0x200000, 0x4000000};
  return kSmallest[length];
}

}  // namespace

void DecodeUtf8(const std::string& text, std::vector<int32_t>* code_points) {
  int pending = 0;     // continuation bytes still expected
  int length = 0;      // length of the sequence being read
  uint32_t value = 0;  // payload bits gathered so far
  for (unsigned char b : text) {
    if (pending > 0) {
      if ((b & 0xC0) == 0x80) {
        value = (value << 6) | (b & 0x3F);
        if (--pending == 0) {
          code_points->push_back(value < SmallestValueOfLength(length)
                                     ? kReplacementCharacter
                                     : static_cast<int32_t>(value));
        }
        continue;
      }
      // The broken sequence becomes U+FFFD and this byte is read again as
      // a start, so a character after a stray lead byte is not lost.
      code_points->push_back(kReplacementCharacter);
      pending = 0;
    }
    if (b <= 0x7F) {
      code_points->push_back(b);
    } else if ((b & 0xE0) == 0xC0) {
      value = b & 0x1F, pending = 1;
    } else if ((b & 0xF0) == 0xE0) {
      value = b & 0x0F, pending = 2;
    } else if ((b & 0xF8) == 0xF0) {
      value = b & 0x07, pending = 3;
    } else if ((b & 0xFC) == 0xF8) {
      value = b & 0x03, pending = 4;
    } else if ((b & 0xFE) == 0xFC) {
      value = b & 0x01, pending = 5;
    } else {
      code_points->push_back(kReplacementCharacter);
    }
    if (pending > 0) length = pending + 1;
  }
}

std::string EncodeUtf8(const std::vector<int32_t>& code_points) {
  std::string text;
  for (int32_t c : code_points) {
    int continuation_bytes;
    if (c < 0x80) {
      text.push_back(static_cast<char>(c & 0xFF));
      continue;
    } else if (c < 0x800) {
      text.push_back(static_cast<char>(0xC0 | ((c >> 6) & 0x1F)));
      continuation_bytes = 1;
    } else if (c < 0x10000) {
      text.push_back(static_cast<char>(0xE0 | ((c >> 12) & 0x0F)));
      continuation_bytes = 2;
    } else if (c < 0x200000) {
      text.push_back(static_cast<char>(0xF0 | ((c >> 18) & 0x07)));
      continuation_bytes = 3;
    } else if (c < 0x4000000) {
      text.push_back(static_cast<char>(0xF8 | ((c >> 24) & 0x03)));
      continuation_bytes = 4;
    } else {
      text.push_back(static_cast<char>(0xFC | ((c >> 30) & 0x01)));
      continuation_bytes = 5;
    }
    for (int shift = 6 * (continuation_bytes - 1); shift >= 0; shift -= 6) {
      text.push_back(static_cast<char>(0x80 | ((c >> shift) & 0x3F)));
    }
  }
  return text;
}

}  // namespace lyrra
}  // namespace speech
