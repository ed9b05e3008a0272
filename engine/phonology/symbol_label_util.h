// SymbolLabelUtil: labels through a symbol table. A text is a sequence of
// tokens separated by any character of the delimiter string (runs of them
// and delimiters at either end separate nothing); each token's label is
// its key in the table. Labels become text as their symbols joined by the
// whole delimiter string.
//
//   SymbolLabelUtil util(&symbols, " ");
//   util.StringToLabels("a  b ", &labels);   // the keys of "a" and "b"
//
// The table is not owned and must outlive the object. Without a table both
// conversions fail.

#ifndef ENGINE_PHONOLOGY_SYMBOL_LABEL_UTIL_H_
#define ENGINE_PHONOLOGY_SYMBOL_LABEL_UTIL_H_

#include <string>
#include <vector>

#include <fst/symbol-table.h>

#include "engine/phonology/label_util.h"

namespace speech {

class SymbolLabelUtil : public LabelUtil {
 public:
  SymbolLabelUtil(const fst::SymbolTable* symbols, std::string delimiter)
      : symbols_(symbols), delimiter_(std::move(delimiter)) {}

  // False after "Unknown symbol: <token>" or "Magnitude of symbol label too
  // large: <key>"; the labels before the failing token are kept.
  bool StringToLabels(const std::string& text,
                      std::vector<int>* labels) override;

  // False after "Unknown symbol label: <label>"; the text built so far is
  // kept.
  bool LabelsToString(const std::vector<int>& labels,
                      std::string* text) override;

 private:
  bool HaveSymbols() const;

  const fst::SymbolTable* const symbols_;
  const std::string delimiter_;
};

}  // namespace speech

#endif  // ENGINE_PHONOLOGY_SYMBOL_LABEL_UTIL_H_
