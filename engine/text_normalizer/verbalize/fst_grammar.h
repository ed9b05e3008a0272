// FstGrammar: a verbaliser's handle on one grammar archive. It owns the
// grammar manager that holds the archive's rules, tells whether a rule
// exists and rewrites byte strings through a rule.
//
//   FstGrammar grammar;
//   if (!grammar.Load(resource, "byte", "byte")) return false;
//   if (!grammar.HasRule("CARDINAL_NUMBER_NAME")) return false;
//   std::string words;
//   if (grammar.Rewrite("CARDINAL_NUMBER_NAME", "21", &words)) ...

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_FST_GRAMMAR_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_FST_GRAMMAR_H_

#include <memory>
#include <string>

#include <fst/string.h>
#include <fst/symbol-table.h>

#include "engine/common/compat/grammar/grm_manager.h"
#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

class FstGrammar {
 public:
  FstGrammar();
  FstGrammar(const FstGrammar&) = delete;
  FstGrammar& operator=(const FstGrammar&) = delete;
  ~FstGrammar();

  // Loads the archive at the resource's position into a new grammar
  // manager (after "Failed to load FST archive" false, the manager stays,
  // empty) and builds the string compiler and printer of the two modes:
  // "byte", "utf8" or the path of a symbol table in the library's text
  // form (false after "Invalid mode or symbol table path." when it cannot
  // be read).
  bool Load(FileResource* resource, const std::string& input_mode,
            const std::string& output_mode);

  // False after "Transducer \"<name>\" is missing from the archive" when
  // the archive has no such rule.
  bool HasRule(const std::string& name) const;

  // *output becomes the output bytes of the cheapest path of `input`'s
  // bytes through `rule`. False, *output untouched, when the rule is
  // missing (after the manager's "Rule <name> not found.") or rejects the
  // input. Always in byte mode, whatever the modes given to Load.
  bool Rewrite(const std::string& rule, const std::string& input,
               std::string* output) const;

 private:
  std::unique_ptr<compat::GrmManager> manager_;
  std::unique_ptr<fst::StringCompiler<fst::StdArc>> compiler_;
  std::unique_ptr<fst::StringPrinter<fst::StdArc>> printer_;
  // The tables of symbol modes, which the compiler and printer only borrow.
  std::unique_ptr<fst::SymbolTable> input_symbols_;
  std::unique_ptr<fst::SymbolTable> output_symbols_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_FST_GRAMMAR_H_
