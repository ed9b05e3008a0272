/*
 * Turns script text into ScriptSteps, one line at a time, keeping each line's 1-based number.
 * Messages are kept as they are, comments are dropped, and directives are checked word by word;
 * the first bad directive fails the whole parse.
 */
#include "tools/lyrra_host/host_script.h"

#include <cstdlib>
#include <sstream>

namespace lyrra_host {

namespace {

// A whole non-negative decimal number.
bool ParseMs(const std::string& text, int64_t* ms) {
  // At most 12 digits keeps strtoll far from overflow (999999999999 at most); a sign, space or any
  // other character is refused.
  if (text.empty() || text.size() > 12) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  *ms = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

}  // namespace

bool ParseScript(const std::string& script, std::vector<ScriptStep>* steps,
                 std::string* error) {
  size_t start = 0;
  int line_number = 0;
  while (start < script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string::npos) end = script.size();
    const std::string line = script.substr(start, end - start);
    // A final '\n' adds no empty step: for "a\n", start becomes 2, which equals the size, and the
    // loop ends.
    start = end + 1;
    ++line_number;
    ScriptStep step;
    step.line = line_number;
    // Empty lines and escaped lines such as "\#x" are messages.
    if (line.empty() || line[0] != '#') {
      step.text = line;
      steps->push_back(step);
      continue;
    }
    // Comments add no step but still count toward the line numbers.
    if (line.size() == 1 || line[1] == ' ') continue;  // a comment
    std::istringstream words(line.substr(1));
    std::string directive, first, second, extra;
    // A fourth word lands in `extra` and makes any directive bad.
    words >> directive >> first >> second >> extra;
    bool good = extra.empty();
    if (directive == "wait") {
      step.kind = ScriptStep::kWait;
      step.text = first;
      good &= !first.empty() && (second.empty() || ParseMs(second, &step.ms));
    } else if (directive == "sleep") {
      step.kind = ScriptStep::kSleep;
      good &= ParseMs(first, &step.ms) && second.empty();
    } else if (directive == "drain") {
      step.kind = ScriptStep::kDrain;
      good &= (first.empty() || ParseMs(first, &step.ms)) && second.empty();
    } else if (directive == "quit") {
      step.kind = ScriptStep::kQuit;
      good &= first.empty();
    } else {
      good = false;
    }
    if (!good) {
      *error = "script line " + std::to_string(line_number) +
               ": bad directive: " + line;
      return false;
    }
    steps->push_back(step);
  }
  return true;
}

}  // namespace lyrra_host
