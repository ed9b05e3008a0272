/*
 * Converts a PhonPos to its text form and back, stores and reads a pair's text under one TreeMap
 * feature, and compares positions with a log of the first difference. Parsing works from both ends
 * of the text. It strips a leading mark, then a trailing mark unless the rest is a three-character
 * numbered form, then reads the type letter and the digit pair. A position number is a code from 1
 * to 10, and kPositionNumbers[code - 1] gives its digits.
 */
#include "engine/unit_selection/core/phon_pos.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/common/core/val.h"

namespace speech {
namespace lyrra {
namespace {

// The digit pairs of the codes 1 to 10.
constexpr const char* kPositionNumbers[] = {"11", "12", "22", "13", "23",
                                            "33", "14", "24", "34", "44"};
constexpr int kPositionNumberCount = 10;

constexpr const char* kPhoneTypes[] = {"sil", "v", "i", "f", "c"};
constexpr int kPhoneTypeCount = 5;

const char* MarkText(uint8_t mark) {
  // Only marks 1 and 2 print; 0 and any other value print nothing, so a "~" read as 0 is never
  // written back.
  if (mark == 1) return "#";
  if (mark == 2) return "*";
  return "";
}

// The boundary code of a mark character, or -1 for no mark.
int MarkCode(char c) {
  // "~" is consumed as a mark but gives the same code as no mark at all.
  if (c == '#') return 1;
  if (c == '*') return 2;
  if (c == '~') return 0;
  return -1;
}

}  // namespace

std::string PhonPosToString(const PhonPos& position) {
  std::string text = MarkText(position.phone_boundary_before);
  // A type above 4 prints no letter.
  if (position.phone_type < kPhoneTypeCount) {
    text += kPhoneTypes[position.phone_type];
  }
  // Only "i", "f" and "c" carry a number; 0 or a value above 10 prints "**".
  if (position.phone_type >= 2 && position.phone_type <= 4) {
    const uint8_t number = position.phone_pos_number;
    text += number >= 1 && number <= kPositionNumberCount
                ? kPositionNumbers[number - 1]
                : "**";
  }
  text += MarkText(position.phone_boundary_after);
  return text;
}

bool ParsePhonPos(PhonPos* position, const std::string& text) {
  std::string rest = text;
  // For "#i12*" the leading '#' sets before to 1 and leaves "i12*".
  const int before = rest.empty() ? -1 : MarkCode(rest.front());
  position->phone_boundary_before = before < 0 ? 0 : before;
  if (before >= 0) rest.erase(0, 1);
  // The second '*' of "i**" is the number's, not a trailing mark.
  const bool bare_number =
      rest.size() == 3 && std::string("ifc").find(rest[0]) != std::string::npos;
  const int after = rest.empty() || bare_number ? -1 : MarkCode(rest.back());
  position->phone_boundary_after = after < 0 ? 0 : after;
  if (after >= 0) rest.pop_back();
  // Nothing left to read a type from: refused as an empty number would be.
  if (rest.empty()) {
    LYRRA_LOG_ERROR("Invalid phone pos data ''");
    return false;
  }

  // "sil" always gets both boundaries 1 and number 0, whatever marks the text had.
  if (rest == "sil") {
    position->phone_type = 0;
    position->phone_pos_number = 0;
    position->phone_boundary_before = 1;
    position->phone_boundary_after = 1;
    return true;
  }
  // Only the first letter is read for a vowel; anything after it is ignored and the number is 0.
  if (rest.front() == 'v') {
    position->phone_type = 1;
    position->phone_pos_number = 0;
    return true;
  }
  // An unknown first letter leaves phone_type as it was, but that letter is still dropped and the
  // rest is read as a number.
  position->phone_pos_number = 0;
  if (rest.front() == 'i') position->phone_type = 2;
  if (rest.front() == 'f') position->phone_type = 3;
  if (rest.front() == 'c') position->phone_type = 4;
  rest.erase(0, 1);
  if (rest == "**") return true;
  // The digits are compared by integer value, so "12" matches code 2 because 1 * 10 + 2 = 12.
  const int32_t number = StringToInt(rest);
  for (int code = 1; code <= kPositionNumberCount; ++code) {
    const char* digits = kPositionNumbers[code - 1];
    if (number == (digits[0] - '0') * 10 + (digits[1] - '0')) {
      position->phone_pos_number = code;
      return true;
    }
  }
  // The number stays 0, as set above.
  LYRRA_LOG_ERROR("Invalid phone pos data '%s'", rest.c_str());
  return false;
}

void SetPhonPosFeatures(const PhonPosPair& pair, bool joint,
                        TreeMap* features) {
  std::string text = PhonPosToString(pair.left);
  // With joint the text is "left-right", for example "i**-c13".
  if (joint) text += "-" + PhonPosToString(pair.right);
  features->Set(kPhonPosFeature, Val::NewString(text));
}

bool GetPhonPos(PhonPosPair* pair, bool joint, const TreeMap& features) {
  if (!features.Contains(kPhonPosFeature)) return false;
  const std::string& text = features.Get(kPhonPosFeature)->GetString();
  if (!joint) {
    // The return value of ParsePhonPos is not used, so a parse error is only logged.
    ParsePhonPos(&pair->left, text);
    return true;
  }
  const size_t dash = text.find('-');
  ParsePhonPos(&pair->left, text.substr(0, dash));
  // Without a '-', the right half is parsed from "". That zeroes its marks, logs an error and
  // leaves its type and number as they were.
  ParsePhonPos(&pair->right,
               dash == std::string::npos ? "" : text.substr(dash + 1));
  return true;
}

bool ComparePhonPos(const PhonPos& a, const PhonPos& b) {
  const char* difference = nullptr;
  // Fields are checked in declaration order, and only the first difference is named.
  if (a.phone_boundary_before != b.phone_boundary_before) {
    difference = "phone_boundary_before";
  } else if (a.phone_type != b.phone_type) {
    difference = "phone_type";
  } else if (a.phone_pos_number != b.phone_pos_number) {
    difference = "phone_pos_number";
  } else if (a.phone_boundary_after != b.phone_boundary_after) {
    difference = "phone_boundary_after";
  }
  if (difference == nullptr) return true;
  LYRRA_LOG_ERROR("Different %s", difference);
  return false;
}

bool ComparePhonPosPair(const PhonPosPair& a, const PhonPosPair& b) {
  // A left difference returns before the right half is compared, logging two errors: the field,
  // then the half.
  if (!ComparePhonPos(a.left, b.left)) {
    LYRRA_LOG_ERROR("Different left phone pos");
    return false;
  }
  if (!ComparePhonPos(a.right, b.right)) {
    LYRRA_LOG_ERROR("Different right phone pos");
    return false;
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
