/*
 * Holds the fixture configuration as one text with a definition per line, and adds it to a TreeMap
 * line by line. ClassifierFixtureText builds the text once and never frees it, so the reference it
 * returns stays valid for the rest of the program. AddClassifierFixture parses the lines in order
 * and returns false at the first line that fails, leaving the lines before it already added.
 */
#include "engine/text_normalizer/classify_naw/testing/classifier_fixture.h"

#include <sstream>

namespace speech {
namespace lyrra {

const std::string& ClassifierFixtureText() {
  // The order runs date_us before date_uk, and time and range before cardinal, so "7:45" becomes a
  // time and "3-5" a range before "cardinal" can take their numbers. Both money patterns have the
  // four groups that Setup requires of one class: the second ends in an empty "()" for "quantity",
  // and the "(?:...)" groups do not count.
  static const std::string* text = new std::string(
      "language \"en-US\" ;\n"
      "text_norm.verbalize.default_style.date \"long\" ;\n"
      "text_norm.verbalize.default_style.lseq \"letters\" ;\n"
      "text_norm.class_regexp.regexp_ids { \"date_us\" \"date_uk\" \"time\" "
      "\"range\" \"money\" \"telephone\" \"roman\" \"cardinal\" \"lseq\" } ;\n"
      "text_norm.class_regexp.force_lseq { \"USA\" } ;\n"
      "text_norm.class_regexp.date_us.regexps { "
      "\"([01]?[0-9])/([0-3]?[0-9])/([0-9][0-9][0-9][0-9])\" } ;\n"
      "text_norm.class_regexp.date_us.subexps { \"month\" \"day\" \"year\" } ;\n"
      "text_norm.class_regexp.date_us.semiotic_class \"date\" ;\n"
      "text_norm.class_regexp.date_us.preferred_style \"mdy\" ;\n"
      "text_norm.class_regexp.date_uk.regexps { "
      "\"([0-3]?[0-9])/([01]?[0-9])/([0-9][0-9][0-9][0-9])\" } ;\n"
      "text_norm.class_regexp.date_uk.subexps { \"day\" \"month\" \"year\" } ;\n"
      "text_norm.class_regexp.date_uk.semiotic_class \"date\" ;\n"
      "text_norm.class_regexp.date_uk.preferred_style \"dmy\" ;\n"
      "text_norm.class_regexp.time.regexps { "
      "\"([0-2]?[0-9]):([0-5][0-9])\" } ;\n"
      "text_norm.class_regexp.time.subexps { \"hours\" \"minutes\" } ;\n"
      "text_norm.class_regexp.range.regexps { \"[0-9]+(-)[0-9]+\" } ;\n"
      "text_norm.class_regexp.range.subexps { \"connector\" } ;\n"
      "text_norm.class_regexp.range.tag_only \"connector\" ;\n"
      "text_norm.class_regexp.money.regexps { "
      "\"([$])([0-9]+)(?:[.]([0-9]+))? (thousand|million)\" "
      "\"([$])([0-9]+)(?:[.]([0-9][0-9]))?()\" } ;\n"
      "text_norm.class_regexp.money.subexps { \"currency\" \"major\" "
      "\"minor\" \"quantity\" } ;\n"
      "text_norm.class_regexp.telephone.regexps { "
      "\"([(][0-9][0-9][0-9][)] [0-9][0-9][0-9]-[0-9][0-9][0-9][0-9])\" } ;\n"
      "text_norm.class_regexp.telephone.subexps { \"phone_number\" } ;\n"
      "text_norm.class_regexp.roman.regexps { "
      "\"([IVXLCDM][IVXLCDM]+(?:'s)?)\" } ;\n"
      "text_norm.class_regexp.roman.subexps { \"roman_numeral\" } ;\n"
      "text_norm.class_regexp.roman.semiotic_class \"cardinal_roman\" ;\n"
      "text_norm.class_regexp.cardinal.regexps { \"([0-9]+)\" } ;\n"
      "text_norm.class_regexp.cardinal.subexps { \"number\" } ;\n"
      "text_norm.class_regexp.lseq.regexps { \"[A-Z][A-Z]+\" } ;\n");
  return *text;
}

bool AddClassifierFixture(TreeMap* params) {
  std::istringstream lines(ClassifierFixtureText());
  std::string line;
  while (std::getline(lines, line)) {
    if (!TreeMap::ParseDefinition(line, params, nullptr)) return false;
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
