// The text form of a RegularDecisionTreeSet: Load and Save.

#include <cstdio>
#include <map>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/hmm/decision_trees/regular_decision_tree.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// Tokens are read into buffers of this size, terminator included.
constexpr size_t kMaxTokenLength = 1023;
// Deeper trees are refused: the tree walks that delete and count nodes
// recurse.
constexpr int kMaxTreeDepth = 4096;

enum class TokenStatus { kToken, kEnd, kTooLong };

bool IsTreeWhitespace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}
// Printable ASCII other than space; an unquoted token ends at any other byte.
bool IsPrintable(int c) { return c >= 33 && c <= 126; }

// kEnd when the input ended before a token began.
TokenStatus ReadTreeToken(FileResource* resource, std::string* token) {
  // A leading ' and then " may open a token. It then runs until the matching quote, a comma or the
  // end, and when unquoted also until any byte outside 33..126, so a quoted token may hold spaces
  // or NUL. The byte that ends the token is consumed.
  token->clear();
  int c = resource->GetChar();
  while (c != -1 && IsTreeWhitespace(c)) c = resource->GetChar();
  if (c == -1) return TokenStatus::kEnd;
  bool single_quoted = false;
  bool double_quoted = false;
  if (c == '\'') {
    single_quoted = true;
    c = resource->GetChar();
  }
  if (c == '"') {
    double_quoted = true;
    c = resource->GetChar();
  }
  // A comma right after the whitespace or opening quote is consumed and yields an empty token.
  // Between patterns such as "a","b" the closing quote ends the first token, and this empty token
  // comes next.
  if (c == ',') return TokenStatus::kToken;
  while (c != -1) {
    // Checked before each push, so a token holds at most 1023 bytes; a 1024th byte makes it too
    // long.
    if (token->size() >= kMaxTokenLength) return TokenStatus::kTooLong;
    token->push_back(static_cast<char>(c));
    c = resource->GetChar();
    if (c == -1 || c == ',' || (single_quoted && c == '\'') ||
        (double_quoted && c == '"') ||
        (!single_quoted && !double_quoted && !IsPrintable(c))) {
      break;
    }
  }
  return TokenStatus::kToken;
}

// The next token; false, with one error, at the end of the input or for a
// token that is too long.
bool ReadRequiredToken(FileResource* resource, const char* where,
                       std::string* token) {
  switch (ReadTreeToken(resource, token)) {
    case TokenStatus::kToken:
      return true;
    case TokenStatus::kEnd:
      LYRRA_LOG_ERROR("Unexpected end of the trees inside %s", where);
      return false;
    case TokenStatus::kTooLong:
      break;
  }
  LYRRA_LOG_ERROR("Token longer than %d bytes in %s",
                  static_cast<int>(kMaxTokenLength), where);
  return false;
}

bool IsNodeNumber(const std::string& token) {
  return token.find_first_not_of("0123456789-") == std::string::npos;
}

// Fills a leaf from its name; false for a name without '_' or a PDF
// number below 1, which would index before the start of a PDF pool.
bool FillLeaf(const std::string& name, RegularTreeNode* leaf) {
  // rfind: the PDF is whatever follows the last '_', so mcp_s2_3 gives 3 and x_9 gives 9.
  const size_t underscore = name.rfind('_');
  if (underscore == std::string::npos) {
    LYRRA_LOG_ERROR("Leaf \"%s\" has no PDF number", name.c_str());
    return false;
  }
  leaf->name = name;
  leaf->pdf = StringToInt(name.substr(underscore + 1));
  if (leaf->pdf < 1) {
    LYRRA_LOG_ERROR("Leaf \"%s\" has a PDF number below 1", name.c_str());
    return false;
  }
  return true;
}

std::unique_ptr<PattMatchQuestion> ReadQuestion(FileResource* resource) {
  auto question = std::make_unique<PattMatchQuestion>();
  std::string token;
  if (!ReadRequiredToken(resource, "a question", &question->name)) {
    return nullptr;
  }
  if (!ReadRequiredToken(resource, "a question", &token)) return nullptr;
  // Any other token leaves the question without patterns; that token itself is consumed.
  if (token != "{") return question;
  for (;;) {
    if (!ReadRequiredToken(resource, "a pattern list", &token)) {
      return nullptr;
    }
    if (token == "}") return question;
    // Empty tokens come from the commas between patterns.
    if (!token.empty()) question->patterns.push_back(token);
  }
}

// Decimal value of a text: leading whitespace, a sign, digits.
int32_t DecimalValue(const std::string& text) { return StringToInt(text); }

// The stream numbers between the first '[' of `text` and the following
// ']'; false, list untouched, when there are none.
bool ParseStreamList(std::vector<int32_t>* streams, const std::string& text) {
  // For stream[2,3,4] the text between the brackets is split at commas into 2, 3 and 4; stream[]
  // gives no pieces and fails.
  const size_t open = text.find('[');
  if (open == std::string::npos) return false;
  const size_t close = text.find(']', open + 1);
  if (close == std::string::npos) return false;
  const std::vector<std::string> pieces =
      SplitString(text.substr(open + 1, close - open - 1), ',');
  if (pieces.empty()) return false;
  streams->clear();
  for (const std::string& piece : pieces) {
    streams->push_back(DecimalValue(piece));
  }
  return true;
}

enum class HeaderStatus { kHeader, kNotHeader, kFailed };

HeaderStatus ParseTreeHeader(FileResource* resource, const std::string& first,
                             int32_t* state, std::vector<int32_t>* streams) {
  // A token without both brackets is not a header; Load skips it.
  if (first.find('[') == std::string::npos ||
      first.find(']') == std::string::npos) {
    return HeaderStatus::kNotHeader;
  }
  std::string text = first;
  std::string token;
  // Restores the commas that ended the tokens of a stream list.
  while (text.back() != ']') {
    if (!ReadRequiredToken(resource, "a tree header", &token)) {
      return HeaderStatus::kFailed;
    }
    text += "," + token;
    // Bounds the loop: a list that never closes fails once the text passes the token limit.
    if (text.size() > kMaxTokenLength) {
      LYRRA_LOG_ERROR("Tree header longer than %d bytes",
                      static_cast<int>(kMaxTokenLength));
      return HeaderStatus::kFailed;
    }
  }
  *state = DecimalValue(text.substr(text.find('[') + 1));
  streams->clear();
  const size_t dot = text.find('.');
  // A '.' followed by a list with no numbers, as in stream[], makes the header not count; Load
  // then skips it and each token after it that is not a header.
  if (dot != std::string::npos && dot + 1 < text.size() &&
      !ParseStreamList(streams, text.substr(dot + 1))) {
    return HeaderStatus::kNotHeader;
  }
  return HeaderStatus::kHeader;
}

// The question nodes waiting for their line, by number: a number given to
// several children names the newest of them.
using PendingNodes = std::map<int32_t, RegularTreeNode*>;

RegularTreeNode* NewChild(const std::string& token, RegularTreeNode* parent,
                          RegularDecisionTree* tree, PendingNodes* pending) {
  // Each child is pushed onto the tree's node list before its token is checked, so a child whose
  // leaf name is refused is still on the list.
  auto* child = new RegularTreeNode;
  child->depth = parent->depth + 1;
  child->next = tree->nodes;
  tree->nodes = child;
  if (IsNodeNumber(token)) {
    child->number = DecimalValue(token);
    (*pending)[child->number] = child;
  } else if (!FillLeaf(token, child)) {
    return nullptr;
  }
  return child;
}

bool ReadTreeBody(FileResource* resource, const QuestionList& questions,
                  RegularDecisionTree* tree) {
  std::string token;
  if (!ReadRequiredToken(resource, "a tree", &token)) return false;
  auto* root = new RegularTreeNode;
  // The root is attached before anything else is read, so the tree holds every node made, even
  // when reading fails.
  tree->set_root(root);
  tree->nodes = root;
  // A body other than { is a single leaf: {*}[3] dur_s2_7 maps every label to 7.
  if (token != "{") return FillLeaf(token, root);
  // The root is node 0 until a child takes that number too.
  PendingNodes pending = {{0, root}};
  for (;;) {
    if (!ReadRequiredToken(resource, "a tree", &token)) return false;
    if (token == "}") break;
    // A line starts with the number of a pending node; 0 names the root until a child is given 0.
    const int32_t number = DecimalValue(token);
    const auto found = pending.find(number);
    if (found == pending.end()) {
      LYRRA_LOG_ERROR("Tree node %d is not defined", number);
      return false;
    }
    RegularTreeNode* node = found->second;
    // A second line for a node would orphan the children of the first.
    if (!node->IsLeaf()) {
      LYRRA_LOG_ERROR("Tree node %d is defined twice", number);
      return false;
    }
    // Nodes at depth 4096 take no children, so no node is deeper than 4096.
    if (node->depth >= kMaxTreeDepth) {
      LYRRA_LOG_ERROR("Tree deeper than %d nodes", kMaxTreeDepth);
      return false;
    }
    if (!ReadRequiredToken(resource, "a tree", &token)) return false;
    const QuestionBase* question = questions.Find(token);
    if (question == nullptr) {
      LYRRA_LOG_ERROR("Question \"%s\" of the tree is not defined",
                      token.c_str());
      return false;
    }
    node->set_question(question);
    if (!ReadRequiredToken(resource, "a tree", &token)) return false;
    RegularTreeNode* no = NewChild(token, node, tree, &pending);
    // The child is linked from tree->nodes, the node just pushed, before the null check, so even a
    // refused leaf hangs under its parent and is reached by walks over the tree.
    node->set_no(tree->nodes);
    if (no == nullptr) return false;
    // Only a named leaf on the no side sets the prefix, and only the first one: mcp_s2_2 gives
    // mcp.
    if (no->IsLeaf() && !no->name.empty() && tree->leaf_prefix.empty()) {
      tree->leaf_prefix = SubstringBefore(no->name, "_");
    }
    if (!ReadRequiredToken(resource, "a tree", &token)) return false;
    RegularTreeNode* yes = NewChild(token, node, tree, &pending);
    node->set_yes(tree->nodes);
    if (yes == nullptr) return false;
  }
  // A question node without its own line would be taken for a leaf of
  // PDF 0.
  for (const RegularTreeNode* node = tree->nodes; node != nullptr;
       node = node->next) {
    // Checked only after the closing brace, since a node's line may come anywhere after the line
    // that numbers it; a body { } with no lines fails here on the root, node 0.
    if (node->IsLeaf() && node->name.empty()) {
      LYRRA_LOG_ERROR("Tree node %d has no question", node->number);
      return false;
    }
  }
  return true;
}

bool WriteQuestions(FileResource* resource, const QuestionList& questions) {
  if (resource == nullptr) return false;
  // Each question becomes one line, QS name { "p1","p2" }; a question without patterns becomes QS
  // name {  }.
  for (int i = 0; i < questions.size(); ++i) {
    const QuestionBase& question = *questions.GetQuestion(i);
    std::string line = "QS " + question.Name() + " { ";
    const std::vector<std::string>& patterns = QuestionPatterns(question);
    for (size_t p = 0; p < patterns.size(); ++p) {
      if (p > 0) line += ",";
      line += "\"" + patterns[p] + "\"";
    }
    line += " }\n";
    // Whole bytes: a pattern read from a file may hold a NUL.
    resource->Write(line.data(), 1, static_cast<int64_t>(line.size()));
  }
  // A blank line separates the questions from the trees.
  resource->Printf("\n");
  return true;
}

bool WriteTree(FileResource* resource, const RegularDecisionTree& tree,
               bool write_stream_lists) {
  const RegularTreeNode* root = tree.root_node();
  if (root == nullptr) {
    LYRRA_LOG_ERROR("Tree of state %d has no root", tree.state);
    return false;
  }
  std::string text = "{*}[" + std::to_string(tree.state) + "]";
  // The stream list is written only when it is present, asked for and not hidden; with
  // write_stream_lists false the headers read like {*}[2].
  if (!tree.streams.empty() && write_stream_lists && !tree.hide_streams) {
    text += ".stream[" + JoinStreamList(tree.streams) + "]";
  }
  if (root->IsLeaf()) {
    const std::string leaf = text + "\n \"" + root->name + "\"\n";
    resource->Write(leaf.data(), 1, static_cast<int64_t>(leaf.size()));
    return true;
  }
  std::vector<const RegularTreeNode*> nodes;
  CollectQuestionNodes(root, &nodes);
  text += "\n{\n";
  char buffer[64];
  for (const RegularTreeNode* node : nodes) {
    // Checked before anything is written, since the text goes out in one piece at the end, so a
    // node missing a child leaves no partial tree in the output.
    if (node->yes() == nullptr || node->no() == nullptr) {
      LYRRA_LOG_ERROR("Tree node %d lacks a child", node->number);
      return false;
    }
    // Each line is the number in 3 columns, the question name padded to 45, then each child as %5d
    // or a quoted leaf name; the reader splits on whitespace, so only the order of the tokens
    // matters when it is read back.
    std::snprintf(buffer, sizeof(buffer), "%3d ", node->number);
    text += buffer;
    std::string name = node->QuestionName();
    if (name.size() < 45) name.resize(45, ' ');
    text += name + " ";
    const RegularTreeNode* no = node->no_node();
    if (no->IsLeaf()) {
      text += " \"" + no->name + "\" ";
    } else {
      std::snprintf(buffer, sizeof(buffer), "  %5d    ", no->number);
      text += buffer;
    }
    const RegularTreeNode* yes = node->yes_node();
    if (yes->IsLeaf()) {
      text += " \"" + yes->name + "\"";
    } else {
      std::snprintf(buffer, sizeof(buffer), "  %5d", yes->number);
      text += buffer;
    }
    text += "\n";
  }
  text += "}\n\n";
  // One write for the whole tree, so the bytes of leaf names are written as they are.
  resource->Write(text.data(), 1, static_cast<int64_t>(text.size()));
  return true;
}

}  // namespace

bool RegularDecisionTreeSet::Load(FileResource* resource,
                                  const std::string& end_marker) {
  std::string token;
  // QS starts a question, a header starts a tree, the end marker stops the loop, and every other
  // token is skipped.
  while (!resource->Eof()) {
    const TokenStatus status = ReadTreeToken(resource, &token);
    if (status == TokenStatus::kEnd) break;
    if (status == TokenStatus::kTooLong) {
      LYRRA_LOG_ERROR("Token longer than %d bytes in the trees",
                      static_cast<int>(kMaxTokenLength));
      return false;
    }
    // The end marker is consumed, so a caller reading on gets the token after it.
    if (!end_marker.empty() && token == end_marker) break;
    if (token == "QS") {
      std::unique_ptr<PattMatchQuestion> question = ReadQuestion(resource);
      if (question == nullptr) return false;
      // Add takes ownership only when it accepts the question; otherwise the duplicate is freed
      // here and the first question of that name stays.
      if (questions_.Add(question.get())) {
        question.release();
      } else {
        LYRRA_LOG_WARNING("Question already exists: '%s'",
                          question->name.c_str());
      }
      continue;
    }
    int32_t state = -1;
    std::vector<int32_t> streams;
    const HeaderStatus header =
        ParseTreeHeader(resource, token, &state, &streams);
    if (header == HeaderStatus::kFailed) return false;
    // Tokens that are not headers are skipped without an error.
    if (header == HeaderStatus::kNotHeader) continue;
    auto tree = std::make_unique<RegularDecisionTree>();
    tree->state = state;
    tree->streams = streams;
    // The body is read against the questions read so far, so a question must come before any tree
    // that asks it.
    if (!ReadTreeBody(resource, questions_, tree.get())) {
      LYRRA_LOG_ERROR("Failed to load tree!");
      return false;
    }
    trees_.push_back(std::move(tree));
  }
  // An input with questions only, or with nothing at all, fails here even without another error.
  if (trees_.empty()) {
    LYRRA_LOG_ERROR("No trees loaded!");
    return false;
  }
  return true;
}

bool RegularDecisionTreeSet::Save(FileResource* resource,
                                  bool write_stream_lists) const {
  // An empty question list writes nothing, not even the blank line.
  if (!questions_.empty() && !WriteQuestions(resource, questions_)) {
    LYRRA_LOG_ERROR("Failed to save questions");
    return false;
  }
  if (trees_.empty()) {
    LYRRA_LOG_ERROR("No trees found in the tree set");
    return false;
  }
  for (const auto& tree : trees_) {
    // Null entries are skipped. The first tree that fails stops the save, after the trees before
    // it were written.
    if (tree != nullptr && !WriteTree(resource, *tree, write_stream_lists)) {
      return false;
    }
  }
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
