/*
 * Builds an English cardinal transducer from small byte rule tables joined by union and
 * concatenation. Digit, teen and tens tables feed the two-digit and hundred forms. Those feed the
 * numbers below a thousand and the thousands. Epsilon removal and arc sorting finish the result.
 */
#include "engine/text_normalizer/verbalize/testing/english_cardinal_fst.h"

#include <fst/arcsort.h>
#include <fst/concat.h>
#include <fst/rmepsilon.h>
#include <fst/union.h>

#include <string>
#include <vector>

#include "engine/common/compat/grammar/testing/grammar_builder.h"

namespace speech {
namespace lyrra {

namespace {

using compat::testing::ByteRuleFst;
using compat::testing::Rule;

// Rule i maps the decimal text of first + i to words[i]. With first 2, the tens table maps "2" to
// "twenty" and "9" to "ninety", and the digit after it is read by another part.
fst::StdVectorFst Table(const std::vector<std::string>& words, int first) {
  std::vector<Rule> rules;
  for (size_t i = 0; i < words.size(); ++i) {
    rules.push_back({std::to_string(first + static_cast<int>(i)), words[i]});
  }
  return ByteRuleFst(rules);
}

// An empty input inserts text without reading any, as with the blank between words. An empty
// output deletes what it reads, as with "0".
fst::StdVectorFst Word(const std::string& input, const std::string& output) {
  return ByteRuleFst({{input, output}});
}

// Joins the parts in order. It needs at least one part, since it starts from parts[0].
fst::StdVectorFst Cat(std::vector<fst::StdVectorFst> parts) {
  fst::StdVectorFst result = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) fst::Concat(&result, parts[i]);
  return result;
}

// Accepts any one of the parts. It has the same need for at least one part.
fst::StdVectorFst Or(std::vector<fst::StdVectorFst> parts) {
  fst::StdVectorFst result = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) fst::Union(&result, parts[i]);
  return result;
}

}  // namespace

fst::StdVectorFst EnglishCardinalFst() {
  const fst::StdVectorFst digit = Table(
      {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"},
      1);
  const fst::StdVectorFst teen =
      Table({"ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen",
             "sixteen", "seventeen", "eighteen", "nineteen"},
            10);
  const fst::StdVectorFst tens = Table({"twenty", "thirty", "forty", "fifty",
                                        "sixty", "seventy", "eighty", "ninety"},
                                       2);
  const fst::StdVectorFst zero = Word("0", "");
  // Inserts the space between two words without consuming input.
  const fst::StdVectorFst blank = Word("", " ");
  // "10" to "99".
  const fst::StdVectorFst two_digits =
      Or({teen, Cat({tens, Or({zero, Cat({blank, digit})})})});
  // "100" to "999".
  const fst::StdVectorFst hundreds =
      Cat({digit, Word("", " hundred"),
           Or({Cat({zero, zero}),
               Cat({blank, Or({Cat({zero, digit}), two_digits})})})});
  // "1" to "999".
  const fst::StdVectorFst below_thousand = Or({digit, two_digits, hundreds});
  // "001" to "999", after a thousand.
  const fst::StdVectorFst padded =
      Or({Cat({zero, zero, digit}), Cat({zero, two_digits}), hundreds});
  // Tracing "1300": below_thousand reads "1" as "one", then " thousand" is inserted. Next, blank
  // and padded's hundreds read "300" as " three hundred" through the zero zero branch, giving "one
  // thousand three hundred". "1000" takes the three-zero branch instead.
  const fst::StdVectorFst thousands =
      Cat({below_thousand, Word("", " thousand"),
           Or({Cat({zero, zero, zero}), Cat({blank, padded})})});
  // Only the bare "0" reads as "zero". Every other branch starts with a nonzero digit, so inputs
  // with leading zeros are rejected.
  fst::StdVectorFst cardinal =
      Or({Word("0", "zero"), below_thousand, thousands});
  // The empty-input Word parts leave epsilon arcs, and this removes them.
  fst::RmEpsilon(&cardinal);
  // Sorts the arcs by input label so the transducer can be composed or matched on its input side.
  fst::ArcSort(&cardinal, fst::ILabelCompare<fst::StdArc>());
  return cardinal;
}

}  // namespace lyrra
}  // namespace speech
