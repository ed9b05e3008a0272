/*
 * Converts between delimited symbol text and integer labels through the symbol table.
 * StringToLabels splits the text on any delimiter character and looks up each token's key;
 * LabelsToString looks up each label's symbol and joins them with the whole delimiter. Both check
 * for a table first and stop at the first entry the table does not know.
 */
#include "engine/phonology/symbol_label_util.h"

#include <cstdint>
#include <limits>

#include "base/logging.h"
#include "strings/split.h"

namespace speech {

bool SymbolLabelUtil::HaveSymbols() const {
  if (symbols_ == nullptr) {
    LOG(ERROR) << "SymbolLabelUtil: no symbol table";
    return false;
  }
  return true;
}

bool SymbolLabelUtil::StringToLabels(const std::string& text,
                                     std::vector<int>* labels) {
  if (!HaveSymbols()) return false;
  const std::vector<std::string> tokens = SplitAnyOfToVector(text, delimiter_);
  labels->resize(tokens.size());
  for (size_t i = 0; i < tokens.size(); ++i) {
    const int64_t key = symbols_->Find(tokens[i]);
    if (key == fst::kNoSymbol) {
      LOG(ERROR) << "Unknown symbol: " << tokens[i];
      return false;
    }
    // Keys are 64-bit, and one outside int's range would wrap on the cast, so it fails here
    // instead.
    if (key < std::numeric_limits<int>::min() ||
        key > std::numeric_limits<int>::max()) {
      LOG(ERROR) << "Magnitude of symbol label too large: " << key;
      return false;
    }
    (*labels)[i] = static_cast<int>(key);
  }
  return true;
}

bool SymbolLabelUtil::LabelsToString(const std::vector<int>& labels,
                                     std::string* text) {
  text->clear();
  if (!HaveSymbols()) return false;
  for (const int label : labels) {
    // The delimiter goes before every symbol but the first, because the text is empty only before
    // the first append.
    if (!text->empty()) text->append(delimiter_);
    const std::string symbol = symbols_->Find(label);
    if (symbol.empty()) {
      LOG(ERROR) << "Unknown symbol label: " << label;
      return false;
    }
    text->append(symbol);
  }
  return true;
}

}  // namespace speech
