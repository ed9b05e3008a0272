// Test grammar archives from rule tables: text lines "RULE<TAB>input<TAB>
// output" (blank lines and lines starting with '#' skipped). Each rule name
// becomes one byte transducer of its rows (compat::testing::ByteRuleFst),
// in the order the names first appear.
//
//   std::string archive = RuleTableFileArchive("testdata/de_rules.tsv");
//   ArchiveFactory factory(archive);

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_TESTING_RULE_TABLE_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_TESTING_RULE_TABLE_H_

#include <string>

namespace speech {
namespace lyrra {

// The archive of the table's rules; a malformed line ends the process.
std::string RuleTableArchive(const std::string& table);
// The same for the table held by the file at `path`.
std::string RuleTableFileArchive(const std::string& path);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_TESTING_RULE_TABLE_H_
