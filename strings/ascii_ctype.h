// ASCII character classes and case tables.
//
// Byte-oriented and locale-free: only the byte values 0 to 127 belong to any
// class, and case folding touches A-Z and a-z only. "Whitespace" in the
// string library always means AsciiIsSpace.

#ifndef STRINGS_ASCII_CTYPE_H_
#define STRINGS_ASCII_CTYPE_H_

// Class bits of kAsciiPropertyBits (0x02 is unused).
enum AsciiClass : unsigned char {
  kAsciiAlpha = 0x01,   // A-Z a-z
  kAsciiAlnum = 0x04,   // 0-9 A-Z a-z
  kAsciiSpace = 0x08,   // \t \n \v \f \r and blank
  kAsciiPunct = 0x10,   // printable, not alphanumeric, not blank
  kAsciiBlank = 0x20,   // \t and blank
  kAsciiCntrl = 0x40,   // 0-31 and 127
  kAsciiXDigit = 0x80,  // 0-9 A-F a-f
};

// Indexed by the unsigned byte value.
extern const unsigned char kAsciiPropertyBits[256];
extern const char kAsciiToLower[256];
extern const char kAsciiToUpper[256];

inline bool AsciiHasClass(unsigned char c, AsciiClass bit) {
  return (kAsciiPropertyBits[c] & bit) != 0;
}
inline bool AsciiIsAlpha(unsigned char c) { return AsciiHasClass(c, kAsciiAlpha); }
inline bool AsciiIsAlnum(unsigned char c) { return AsciiHasClass(c, kAsciiAlnum); }
inline bool AsciiIsSpace(unsigned char c) { return AsciiHasClass(c, kAsciiSpace); }
inline bool AsciiIsPunct(unsigned char c) { return AsciiHasClass(c, kAsciiPunct); }
inline bool AsciiIsBlank(unsigned char c) { return AsciiHasClass(c, kAsciiBlank); }
inline bool AsciiIsCntrl(unsigned char c) { return AsciiHasClass(c, kAsciiCntrl); }
inline bool AsciiIsXDigit(unsigned char c) { return AsciiHasClass(c, kAsciiXDigit); }
inline bool AsciiIsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool AsciiIsUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
inline bool AsciiIsLower(unsigned char c) { return c >= 'a' && c <= 'z'; }

inline char AsciiToLower(unsigned char c) { return kAsciiToLower[c]; }
inline char AsciiToUpper(unsigned char c) { return kAsciiToUpper[c]; }

#endif  // STRINGS_ASCII_CTYPE_H_
