/*
 * Parses tab-separated rule tables into rows grouped by rule name. It then writes one byte
 * transducer per name into an archive. A malformed line or an unreadable file aborts the process.
 */
#include "engine/text_normalizer/verbalize/testing/rule_table.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "engine/common/compat/grammar/testing/grammar_builder.h"

namespace speech {
namespace lyrra {

std::string RuleTableArchive(const std::string& table) {
  std::vector<std::string> names;
  std::map<std::string, std::vector<compat::testing::Rule>> rules;
  std::istringstream lines(table);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t first = line.find('\t');
    // With no first tab, the second search is skipped. Both cases then fall into the check below.
    const size_t second =
        first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos) {
      fprintf(stderr, "Malformed rule table line: %s\n", line.c_str());
      abort();
    }
    const std::string name = line.substr(0, first);
    // names keeps the order in which names first appear, which the sorted std::map would lose.
    if (rules.count(name) == 0) names.push_back(name);
    compat::testing::Rule rule;
    // The output is everything after the second tab, so further tabs stay in it: "R\t1\ta\tb"
    // gives input "1" and output "a\tb".
    rule.input = line.substr(first + 1, second - first - 1);
    rule.output = line.substr(second + 1);
    rules[name].push_back(rule);
  }
  std::vector<compat::testing::ArchiveEntry> entries;
  for (const std::string& name : names) {
    entries.push_back(compat::testing::Entry(
        name, compat::testing::ByteRuleFst(rules[name])));
  }
  return compat::testing::WriteArchive(entries);
}

std::string RuleTableFileArchive(const std::string& path) {
  std::ifstream file(path);
  if (!file) {
    fprintf(stderr, "Cannot read rule table %s\n", path.c_str());
    abort();
  }
  std::stringstream text;
  text << file.rdbuf();
  return RuleTableArchive(text.str());
}

}  // namespace lyrra
}  // namespace speech
