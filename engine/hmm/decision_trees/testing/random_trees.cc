/*
 * Builds text for decision-tree tests from a seeded std::mt19937. RandomTreesSection writes, for
 * each stream, a question set whose patterns come from Pattern, then one randomly grown binary
 * tree per state from TreeBody. RandomLabels writes label strings from the same phone and code
 * pools, so questions can match them. Each public call owns its own generator, so the same seed
 * and options always give the same text, and the order of draws fixes the output.
 */
#include "engine/hmm/decision_trees/testing/random_trees.h"

#include <deque>
#include <random>

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

const char* const kPhones[] = {"a", "e", "i", "o", "u", "k", "t", "sil"};
const char* const kCodes[] = {"A", "B", "C", "D", "E", "F", "G", "H"};

// count must be the array's length and positive; with 8 items, taking a 32-bit draw modulo 8 is
// exactly uniform.
std::string Pick(std::mt19937* random, const char* const* items, int count) {
  return items[(*random)() % count];
}

std::string Value(std::mt19937* random) {
  // A digit 0..5 as text, used by both pattern pieces and label pieces so exact-value questions
  // can hit.
  return std::to_string((*random)() % 6);
}

std::string Pattern(std::mt19937* random) {
  // Five shapes, the default taking draw 4: the phone between - and +, the phone after ^, the
  // phone between + and =, a code with an exact value, and a code with ? in its value slot.
  switch ((*random)() % 5) {
    case 0:
      return "*-" + Pick(random, kPhones, 8) + "+*";
    case 1:
      return "^" + Pick(random, kPhones, 8) + "-*";
    case 2:
      return "*+" + Pick(random, kPhones, 8) + "=*";
    case 3:
      return "*/" + Pick(random, kCodes, 8) + ":" + Value(random) + ":*";
    default:
      return "*" + Pick(random, kCodes, 8) + ":?:*";
  }
}

// A tree node while the tree grows; children index into the nodes vector and stay -1 on leaves,
// and number is set only on internal nodes.
struct Node {
  bool internal = false;
  int children[2] = {-1, -1};  // no, yes
  int number = 0;
};

// One tree body with `internal` question nodes, leaves numbered from
// *next_pdf.
std::string TreeBody(std::mt19937* random, int internal, int questions,
                     const std::string& question_prefix,
                     const std::string& leaf_prefix, int* next_pdf) {
  // Starts as one open leaf; each step turns a random open leaf internal and appends two new
  // leaves, so 20 steps give 41 nodes with 21 leaves.
  std::vector<Node> nodes(1);
  std::vector<int> open = {0};
  for (int k = 0; k < internal; ++k) {
    const size_t pick = (*random)() % open.size();
    const int grown = open[pick];
    // Erasing the picked index keeps open holding only leaves, so no node is grown twice.
    open.erase(open.begin() + pick);
    nodes[grown].internal = true;
    for (int side = 0; side < 2; ++side) {
      nodes[grown].children[side] = static_cast<int>(nodes.size());
      open.push_back(static_cast<int>(nodes.size()));
      nodes.emplace_back();
    }
  }
  // Each call takes the next pdf number, so leaves are numbered in the order they are printed; the
  // argument is ignored.
  auto leaf = [&](int) { return leaf_prefix + std::to_string((*next_pdf)++); };
  // With internal <= 0 the body is one quoted leaf on the state header's line, with no braces.
  if (!nodes[0].internal) return " \"" + leaf(0) + "\"\n";
  // Question nodes in level order get 0, -1, -2, ...
  std::deque<int> queue = {0};
  std::vector<int> order;
  int number = 0;
  // Breadth-first walk that numbers internal nodes only; leaves are skipped here and named when
  // printed.
  while (!queue.empty()) {
    const int n = queue.front();
    queue.pop_front();
    if (!nodes[n].internal) continue;
    nodes[n].number = number--;
    order.push_back(n);
    queue.push_back(nodes[n].children[0]);
    queue.push_back(nodes[n].children[1]);
  }
  // One line per question node in level order: its number, a random question name in
  // 0..questions-1, then the no and yes children as a node number or a quoted leaf name.
  std::string text = "\n{\n";
  for (const int n : order) {
    text += std::to_string(nodes[n].number) + " " + question_prefix +
            std::to_string((*random)() % questions);
    for (const int child : nodes[n].children) {
      text += nodes[child].internal ? " " + std::to_string(nodes[child].number)
                                    : " \"" + leaf(child) + "\"";
    }
    text += "\n";
  }
  return text + "}\n";
}

}  // namespace

// Blocks follow the order of options.streams: options.questions QS lines named <stream>-Q<q>, then
// options.states trees.
std::string RandomTreesSection(uint32_t seed,
                               const RandomTreeOptions& options) {
  std::mt19937 random(seed);
  std::string text = "<TREES>\n";
  for (const ModelType stream : options.streams) {
    const std::string name = ModelTypeName(stream);
    text += "<" + name + ">\n";
    for (int q = 0; q < options.questions; ++q) {
      text += "QS " + name + "-Q" + std::to_string(q) + " {";
      // One to three patterns; the first opens with a space, and later ones are joined by a comma
      // with no space.
      const int patterns = 1 + random() % 3;
      for (int p = 0; p < patterns; ++p) {
        text += (p == 0 ? " \"" : ",\"") + Pattern(&random) + "\"";
      }
      text += " }\n";
    }
    for (int state = 0; state < options.states; ++state) {
      // Pdf numbers restart at 1 for every state, and state indices in headers and leaf names
      // start at 2, so the state part of the prefix keeps leaf names distinct.
      int next_pdf = 1;
      text += "{*}[" + std::to_string(state + 2) + "]";
      // The question prefix name + "-Q" makes trees cite exactly the QS names written above.
      text += TreeBody(&random, options.question_nodes, options.questions,
                       name + "-Q", name + "_s" + std::to_string(state + 2) + "_",
                       &next_pdf);
    }
    text += "</" + name + ">\n";
  }
  return text + "</TREES>\n";
}

// Each label is ^L-C+R= followed by pieces /Code:digit: segments, each drawn independently, so
// codes can repeat within a label.
std::vector<std::string> RandomLabels(uint32_t seed, int count, int pieces) {
  std::mt19937 random(seed);
  std::vector<std::string> labels;
  for (int i = 0; i < count; ++i) {
    std::string label = "^" + Pick(&random, kPhones, 8) + "-" +
                        Pick(&random, kPhones, 8) + "+" +
                        Pick(&random, kPhones, 8) + "=";
    for (int p = 0; p < pieces; ++p) {
      label += "/" + Pick(&random, kCodes, 8) + ":" + Value(&random) + ":";
    }
    labels.push_back(label);
  }
  return labels;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
