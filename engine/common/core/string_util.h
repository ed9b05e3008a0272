// Byte-string helpers used all over the engine: numbers to text and back,
// quoting, searching and cutting, ASCII case, trimming, splitting, joining.
//
// Everything works on bytes; nothing interprets UTF-8 and nothing logs.
// Functions taking a std::string* change that text in place; the others
// return a new text.

#ifndef ENGINE_COMMON_CORE_STRING_UTIL_H_
#define ENGINE_COMMON_CORE_STRING_UTIL_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace speech {
namespace lyrra {

// Numbers to text, as snprintf formats them ("%d", "%u", "%lld", "%llu",
// "%f", "%.*f", "%e").
std::string IntToString(int32_t value);
std::string Int16ToString(int16_t value);
std::string Int8ToString(int8_t value);
std::string Uint8ToString(uint8_t value);
std::string Uint16ToString(uint16_t value);
std::string Uint32ToString(uint32_t value);
std::string Int64ToString(int64_t value);
std::string Uint64ToString(uint64_t value);
std::string DoubleToString(double value);
std::string FloatToString(float value);
std::string DoubleToStringWithPrecision(double value, int precision);
std::string FloatToStringWithPrecision(float value, int precision);
std::string FloatToScientificString(float value);

// Text to numbers with the C library's conversions (leading white space and
// a sign accepted); text that cannot be read gives 0.
double StringToDouble(const std::string& text);
float StringToFloat(const std::string& text);
// Base 10; out-of-range values are clamped to the 32-bit limits.
int32_t StringToInt(const std::string& text);
int64_t StringToLong(const std::string& text);
// True when the whole text reads as a number (the empty text does).
bool IsDouble(const std::string& text);
// True when the whole text reads as a base-10 integer from INT32_MIN to
// INT32_MAX; the empty text does not.
bool IsInt(const std::string& text);
// True for "t" and "true" in any ASCII case.
bool StringToBool(const std::string& text);

// Wraps the text in double quotes, escaping '"' and '\' with a backslash.
std::string QuoteString(const std::string& text);
// Undoes the escapes of QuoteString: "\\" and "\"" give their second
// character, a backslash before anything else stays, a trailing one goes.
std::string UnescapeString(const std::string& text);
// Removes a leading double quote together with a trailing one, or a trailing
// one alone.
void StripQuotes(std::string* text);
// Removes a leading apostrophe when `leading`, else a trailing one.
void StripApostrophe(std::string* text, bool leading);
// True when text[index] is a double quote preceded by an even run of
// backslashes.
bool IsUnescapedQuote(const std::string& text, int index);

// The first or last byte, 0 for the empty text.
char FirstChar(const std::string& text);
char LastChar(const std::string& text);
// Space or tab.
bool IsBlankChar(char c);
// CR or LF.
bool IsNewlineChar(char c);
bool ContainsChar(const std::string& text, char c);
// The empty text is contained in every text.
bool ContainsSubstring(const std::string& text, const std::string& part);
// Whether the text begins (ends) with `part`; every text begins and ends
// with the empty text.
bool StartsWith(std::string_view text, std::string_view part);
bool EndsWith(std::string_view text, std::string_view part);
// Replaces every occurrence of `from`, left to right; inserted text is never
// searched again. An empty `from` changes nothing.
void ReplaceAll(std::string* text, const std::string& from,
                const std::string& to);
void EraseAllOf(std::string* text, char c);
// Only ASCII letters change.
std::string StringToLower(const std::string& text);
std::string StringToUpper(const std::string& text);
std::vector<char> StringToCharVector(const std::string& text);

// Cutting at the first or last occurrence of a separator. The "Before"
// forms give the whole text when the separator is absent, the "After" forms
// the empty text.
std::string SubstringBeforeChar(const std::string& text, char separator);
std::string SubstringBeforeLastChar(const std::string& text, char separator);
// An empty separator gives the empty text.
std::string SubstringBefore(const std::string& text,
                            const std::string& separator);
// An empty separator gives the whole text.
std::string SubstringBeforeLast(const std::string& text,
                                const std::string& separator);
std::string SubstringAfterChar(const std::string& text, char separator);
// An empty separator gives the whole text.
std::string SubstringAfter(const std::string& text,
                           const std::string& separator);
// The text after the path's last '/' (all of it without one), cut by
// `mode`: "*" keeps the text before the last '.', "?" the text before the
// first '.', any other mode the text before its first occurrence. An empty
// mode cuts nothing, nor does a '.' or mode text that is absent.
std::string StripPathAndSuffix(const std::string& path,
                               const std::string& mode);

// Removes leading spaces and tabs and trailing spaces, tabs, CR and LF.
void StripWhitespace(std::string* text);

// The non-empty pieces between delimiters, in order.
std::vector<std::string> SplitString(const std::string& text, char delimiter);
// As SplitString, any character of `delimiters` ending a piece. An empty
// set gives the whole text as one piece.
std::vector<std::string> SplitStringAnyOf(const std::string& text,
                                          const std::string& delimiters);
// SplitString after removing every '{' and '}'.
std::vector<std::string> SplitBraceList(const std::string& text,
                                        char delimiter);
// The whitespace-stripped text split at every delimiter, empty pieces kept,
// each converted with atoi (or atof); a blank text gives no value.
std::vector<int> SplitStringToInts(const std::string& text, char delimiter);
std::vector<float> SplitStringToFloats(const std::string& text,
                                       char delimiter);
// The texts between the first and second, third and fourth (...) double
// quotes, no escapes; an unpaired last quote gives the rest of the text.
std::vector<std::string> ExtractQuotedStrings(const std::string& text);

// The texts with one blank between each two.
std::string JoinStrings(const std::vector<std::string>& texts);
std::string JoinStringsWith(const std::vector<std::string>& texts,
                            const std::string& separator);

// Sets (*flags)[key] = flag for every key.
void SetFlagForKeys(const std::vector<std::string>& keys,
                    std::map<std::string, bool>* flags, bool flag);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_STRING_UTIL_H_
