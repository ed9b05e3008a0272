// AbstractGrmManager: the rules of one grammar, each a transducer stored
// under its name, and rewriting through them.
//
//   std::string words;
//   if (manager.RewriteBytes("CARDINAL_NUMBER_NAME", "21", &words, "", "")) ...
//
// A rewrite composes the input with a copy of the rule (as a pushdown
// transducer when a parentheses rule is named, as a multi-pushdown one
// when an assignments rule is named too); the byte forms take the best
// path's output. Subclasses fill the rule map (see GrmManagerSpec).
//
// Thread safety: after loading, rewrites from several threads are safe;
// they compose with thread-safe copies of the rules.

#ifndef ENGINE_COMMON_COMPAT_GRAMMAR_ABSTRACT_GRM_MANAGER_H_
#define ENGINE_COMMON_COMPAT_GRAMMAR_ABSTRACT_GRM_MANAGER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <fst/fst.h>
#include <fst/mutable-fst.h>

namespace nlp_grm_language {

template <class Arc>
class AbstractGrmManager {
 public:
  AbstractGrmManager() = default;
  AbstractGrmManager(const AbstractGrmManager&) = delete;
  AbstractGrmManager& operator=(const AbstractGrmManager&) = delete;
  virtual ~AbstractGrmManager() = default;

  // Writing archives; the engine never does.
  virtual void ExportFar(const std::string& filename) const = 0;

  // The rule named `name`, owned by the manager; null when there is none.
  const fst::Fst<Arc>* GetFst(const std::string& name) const;
  // A thread-safe copy of the rule, owned by the caller; null when there is
  // none.
  std::unique_ptr<fst::Fst<Arc>> GetFstCopy(const std::string& name) const;

  // *output becomes `input` composed with the rule, with `pdt_parens_rule`
  // (when not empty) giving the parenthesis pairs as the input and output
  // labels of its arcs, and `mpdt_assignments_rule` (when not empty, with
  // parentheses) the stack (1 or 2) of each opening parenthesis. False,
  // after a stream log error line, when a named rule is missing, when an
  // opening parenthesis has no valid stack, or when the expansion of the
  // pushdown composition exceeds kMaxExpandedStates (a parenthesis loop
  // that reads no input never ends). A rule that rejects the input gives
  // an empty *output and true.
  bool Rewrite(const std::string& rule, const fst::Fst<Arc>& input,
               fst::MutableFst<Arc>* output, const std::string& pdt_parens_rule,
               const std::string& mpdt_assignments_rule) const;

  // Rewrite, then *output becomes the output bytes (one per label) of the
  // cheapest path; false when Rewrite fails or there is no path, and after
  // an error line when an arc of negative weight lies on a cycle of the
  // result (see negative_cycle_check.h).
  bool RewriteFstToBytes(const std::string& rule, const fst::Fst<Arc>& input,
                         std::string* output,
                         const std::string& pdt_parens_rule,
                         const std::string& mpdt_assignments_rule) const;

  // RewriteFstToBytes of the linear acceptor of `input`'s bytes.
  bool RewriteBytes(const std::string& rule, const std::string& input,
                    std::string* output, const std::string& pdt_parens_rule,
                    const std::string& mpdt_assignments_rule) const;

  // Replaces every rule not known to be input-label sorted by a sorted
  // copy, so that compositions never sort per call.
  void SortRuleInputLabels();

  // States a pushdown rewrite may expand into: far more than a token's
  // rewrite needs, and few enough that a page's grammar cannot make one
  // rewrite take seconds.
  static constexpr int64_t kMaxExpandedStates = 1 << 16;

 protected:
  using RuleMap = std::map<std::string, std::unique_ptr<fst::Fst<Arc>>>;
  RuleMap fsts_;
};

}  // namespace nlp_grm_language

#endif  // ENGINE_COMMON_COMPAT_GRAMMAR_ABSTRACT_GRM_MANAGER_H_
