/*
 * Binds a loaded grammar archive to string compilation and printing. Load fills the manager, then
 * turns each mode name into a token type and, for symbol modes, a table that the compiler or
 * printer points at. HasRule and Rewrite only ask the manager.
 */
#include "engine/text_normalizer/verbalize/fst_grammar.h"

#include "base/logging.h"
#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

// The token type of a mode; a symbol table read from the path `mode` for
// any other text (null when it cannot be read).
bool ParseMode(const std::string& mode, fst::TokenType* type,
               std::unique_ptr<fst::SymbolTable>* symbols) {
  // Cleared first, so a table from an earlier Load does not survive a switch to byte or utf8.
  symbols->reset();
  if (mode == "byte") {
    *type = fst::TokenType::BYTE;
    return true;
  }
  if (mode == "utf8") {
    *type = fst::TokenType::UTF8;
    return true;
  }
  *type = fst::TokenType::SYMBOL;
  symbols->reset(fst::SymbolTable::ReadText(mode));
  if (*symbols == nullptr) {
    LYRRA_LOG_ERROR("Invalid mode or symbol table path.");
    return false;
  }
  return true;
}

}  // namespace

FstGrammar::FstGrammar() = default;
FstGrammar::~FstGrammar() = default;

bool FstGrammar::Load(FileResource* resource, const std::string& input_mode,
                      const std::string& output_mode) {
  // Each Load starts a new manager and drops any archive loaded before.
  manager_ = std::make_unique<compat::GrmManager>();
  if (!manager_->LoadArchive(resource)) {
    LYRRA_LOG_ERROR("Failed to load FST archive");
    return false;
  }
  fst::TokenType type;
  if (!ParseMode(input_mode, &type, &input_symbols_)) return false;
  compiler_ = std::make_unique<fst::StringCompiler<fst::StdArc>>(
      type, input_symbols_.get(), fst::kNoLabel, false);
  // The output mode is parsed only after the compiler is built, so a bad output mode leaves a new
  // compiler in place while Load returns false.
  if (!ParseMode(output_mode, &type, &output_symbols_)) return false;
  printer_ = std::make_unique<fst::StringPrinter<fst::StdArc>>(
      type, output_symbols_.get());
  return true;
}

bool FstGrammar::HasRule(const std::string& name) const {
  if (manager_ == nullptr || manager_->GetFst(name) == nullptr) {
    LYRRA_LOG_ERROR("Transducer \"%s\" is missing from the archive",
                    name.c_str());
    return false;
  }
  return true;
}

bool FstGrammar::Rewrite(const std::string& rule, const std::string& input,
                         std::string* output) const {
  if (manager_ == nullptr) {
    LOG(ERROR) << "Rule " << rule << " not found.";
    return false;
  }
  // Only a null manager reaches the message above; a rule missing from a loaded archive is
  // reported by the manager itself.
  return manager_->RewriteBytes(rule, input, output, "", "");
}

}  // namespace lyrra
}  // namespace speech
