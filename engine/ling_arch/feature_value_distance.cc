/*
 * Computes the cost of replacing one feature value with another from a cost table.
 * FeatureValueDistance sends the two phone-position features to PhonPosDistance and every other
 * feature to TableFeatureDistance. PhonPosDistance tries, in order: equality, the word-boundary
 * cost, the exact "<a>%<b>" key, then the key with the smallest summed PhonPosPartDistance over
 * the four label parts. Cost turns each table value into a float.
 */
#include "engine/ling_arch/feature_value_distance.h"

#include <cmath>
#include <limits>

#include "engine/common/core/val.h"

namespace speech {
namespace lyrra {
namespace {

// '~' counts as a leading mark, but only '#' and '*' are taken as a trailing mark.
bool IsMark(char c) { return c == '#' || c == '*' || c == '~'; }

// A cost that is no number (malformed voice data) counts as 0.
float Cost(const Val& value) {
  // INT values are read through GetFloat as well.
  return value.type() == Val::INT || value.type() == Val::FLOAT
             ? value.GetFloat()
             : 0.0f;
}

// The text before / after the first `separator`; all / nothing without one.
std::string Before(const std::string& text, char separator) {
  // When there is no separator, find gives npos and substr keeps the whole text.
  return text.substr(0, text.find(separator));
}
std::string After(const std::string& text, char separator) {
  const size_t at = text.find(separator);
  return at == std::string::npos ? "" : text.substr(at + 1);
}

bool CrossesWord(const std::string& label) {
  return label.find("#-#") != std::string::npos;
}

}  // namespace

bool ParsePhonPosLabel(const std::string& part, PhonPosLabel* label) {
  if (part.empty()) return false;
  const bool leading = IsMark(part[0]);
  // For example, "#i12" gives left "#" and right "~", and "#i**" gives right "*".
  label->left_mark = leading ? part.substr(0, 1) : "~";
  const char last = part.back();
  label->right_mark = last == '#' || last == '*' ? std::string(1, last) : "~";
  // Only the exact text "sil" is special. "#sil#" falls through and parses as class "s" with code
  // "il".
  if (part == "sil") {
    label->left_mark = label->right_mark = "#";
    label->label_class = "sil";
    label->code = "**";
    return true;
  }
  // A 'v' anywhere makes the class "v", with the marks found above kept.
  if (part.find('v') != std::string::npos) {
    label->label_class = "v";
    label->code = "**";
    return true;
  }
  const size_t start = leading ? 1 : 0;
  // Class and code must be there: reading past the part is refused.
  if (part.size() < start + 3) return false;
  label->label_class = part.substr(start, 1);
  label->code = part.substr(start + 1, 2);
  return true;
}

float PhonPosPartDistance(const std::string& x, const std::string& y) {
  if (x == y) return 0.0f;
  PhonPosLabel a, b;
  if (!ParsePhonPosLabel(x, &a) || !ParsePhonPosLabel(y, &b)) {
    return std::numeric_limits<float>::infinity();
  }
  float d = 0.0f;
  // A mark or code mismatch costs 1 when the key part's value is the wildcard, else 5. Example:
  // "#i12" against "#i**" has a differing code (1) and right mark "~" against "*" (1), for 2.
  if (a.left_mark != b.left_mark) d = b.left_mark == "*" ? 1.0f : 5.0f;
  if (a.code != b.code) d += b.code == "**" ? 1.0f : 5.0f;
  if (a.right_mark != b.right_mark) d += b.right_mark == "*" ? 1.0f : 5.0f;
  // A class mismatch replaces the sum rather than adding to it. So "#i12" against "*c**" costs 1,
  // and "#i12" against "f11#" costs 20.
  if (a.label_class != b.label_class) {
    d = b.label_class == "c" && (a.label_class == "i" || a.label_class == "f")
            ? 1.0f
            : 20.0f;
  }
  return d;
}

bool PhonPosDistance(const std::string& a, const std::string& b,
                     const TreeMap& table, float* distance) {
  const Val* sub_value = table.Get("sub");
  if (sub_value->type() != Val::FEATS) return false;
  const TreeMap& sub = *sub_value->GetFeats();
  if (a == b) {
    *distance = 0.0f;
    return true;
  }
  const TreeMap::FeatureMap& entries = sub.features();
  // If exactly one label contains "#-#", the word-boundary cost is used. If both agree and "sub"
  // holds nothing else, no entry remains to compare against, so the distance is 0.
  if (entries.count("word_boundary") != 0) {
    if (CrossesWord(a) != CrossesWord(b)) {
      *distance = Cost(*entries.at("word_boundary"));
      return true;
    }
    if (entries.size() == 1) {
      *distance = 0.0f;
      return true;
    }
  }
  const auto exact = entries.find(a + "%" + b);
  if (exact != entries.end()) {
    *distance = Cost(*exact->second);
    return true;
  }
  // Each label is split at its first '-'. A label without one, such as "v", has an empty second
  // part, which is 0 from an empty key part and infinitely far from any other.
  const std::string a1 = Before(a, '-'), a2 = After(a, '-');
  const std::string b1 = Before(b, '-'), b2 = After(b, '-');
  float best = std::numeric_limits<float>::max();
  const Val* chosen = nullptr;
  for (const auto& entry : entries) {
    const std::string& key = entry.first;
    if (key == "word_boundary") continue;
    const std::string left = Before(key, '%');
    const std::string right = After(key, '%');
    // The four part distances compare a1, a2, b1 and b2 with: the text before the key's first '-',
    // the text after the first '-' of its a side, and the text before and after the first '-' of
    // its b side.
    const float d = PhonPosPartDistance(a1, Before(key, '-')) +
                    PhonPosPartDistance(a2, After(left, '-')) +
                    PhonPosPartDistance(b1, Before(right, '-')) +
                    PhonPosPartDistance(b2, After(right, '-'));
    // Strict comparison keeps the first of equally near keys in map order. An infinite sum never
    // beats the float maximum, so keys whose parts do not parse are never chosen.
    if (d < best) {
      best = d;
      chosen = entry.second;
    }
  }
  if (chosen == nullptr) return false;
  *distance = Cost(*chosen);
  return true;
}

float TableFeatureDistance(const std::string& a, const std::string& b,
                           const TreeMap& table) {
  if (a == b) return 0.0f;
  const Val* sub_value = table.Get("sub");
  if (sub_value->type() != Val::FEATS) return 0.0f;
  const TreeMap& sub = *sub_value->GetFeats();
  const auto it = sub.features().find(a + "_" + b);
  if (it != sub.features().end()) return Cost(*it->second);
  // A pair without its own "<a>_<b>" entry takes the "default" cost; order matters, so "b_a" is a
  // different key.
  return Cost(*sub.Get("default"));
}

bool FeatureValueDistance(const std::string& feature, const std::string& a,
                          const std::string& b, const TreeMap& table,
                          float* distance) {
  if (feature == "phon_pos" || feature == "joint+segment+this+phon_pos") {
    return PhonPosDistance(a, b, table, distance);
  }
  *distance = TableFeatureDistance(a, b, table);
  return true;
}

}  // namespace lyrra
}  // namespace speech
