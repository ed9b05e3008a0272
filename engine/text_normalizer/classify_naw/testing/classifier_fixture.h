// A configuration of the regular-expression classifier for tests, fuzz
// targets and benchmarks: classes date_us, date_uk, time, range (marking
// only its "connector"), money, telephone, roman, cardinal and lseq, with
// default styles for "date" and "lseq" and "USA" forced to stay a letter
// sequence.
//
//   TreeMap params;
//   ASSERT_TRUE(AddClassifierFixture(&params));
//
// Group names: date_us month day year; date_uk day month year; time hours
// minutes; range connector; money currency major minor quantity;
// telephone phone_number; roman roman_numeral; cardinal number.

#ifndef ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_TESTING_CLASSIFIER_FIXTURE_H_
#define ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_TESTING_CLASSIFIER_FIXTURE_H_

#include <string>

#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {

// The fixture's definitions, one per line, in configuration text.
const std::string& ClassifierFixtureText();

// Adds the definitions to `params` ("language" included). False when they
// do not parse.
bool AddClassifierFixture(TreeMap* params);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_TESTING_CLASSIFIER_FIXTURE_H_
