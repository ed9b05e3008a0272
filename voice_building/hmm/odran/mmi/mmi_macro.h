// What every kind of a model set shares: the token record of the text
// format, the Macro base of registrable items, the per-kind registry that
// owns a model set's items, the name hash and the set's global records.

#ifndef VOICE_BUILDING_HMM_ODRAN_MMI_MMI_MACRO_H_
#define VOICE_BUILDING_HMM_ODRAN_MMI_MMI_MACRO_H_

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/common/core/logger.h"
#include "voice_building/hmm/odran/mmi/mmf_keywords.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {

// One token: a keyword kind, or kMacro with the letter of the macro's kind
// ('u' mean, 'v' variance, 'm' mixture, 'p' stream, 's' state, 't'
// transition, 'h' model).
struct Token {
  Token() = default;
  explicit Token(int kind, char letter = 0) : kind(kind), macro_letter(letter) {}

  bool IsMacro() const { return kind == kMacro; }
  bool Is(int other) const { return kind == other; }

  int32_t kind = kNullKind;
  char macro_letter = 0;
};

// The base of every registrable item.
struct Macro {
  int32_t use_count = 0;
  // The item's registry slot, or the macro id a message gave it.
  int32_t macro_id = 0;
};

// The hash of a macro name, below 250007: h = h * 31 + c over the bytes up
// to the first zero byte, each taken as a signed char.
uint32_t MacroNameHash(const std::string& name);

// Owns the items of one kind of a model set. Named items are found by name;
// unnamed ones only have their slot. A named item replaced by a second
// definition of its name stays alive until the registry goes, since items
// read before may still point at it.
template <typename T>
class MacroRegistry {
 public:
  MacroRegistry() = default;
  MacroRegistry(const MacroRegistry&) = delete;
  MacroRegistry& operator=(const MacroRegistry&) = delete;
  ~MacroRegistry() {
    for (T* item : items_) Release(item);
    for (T* item : replaced_) Release(item);
  }

  // Takes `item`. Unnamed: appended (use count 1), true. Named: false for an
  // empty name (the item stays the caller's); a known name puts the item in
  // the old item's slot and returns false (with a debug warning); a new name
  // is appended, true.
  bool Add(T* item, bool named) {
    if (!named) {
      ++item->use_count;
      items_.push_back(item);
      item->macro_id = static_cast<int32_t>(items_.size() - 1);
      return true;
    }
    if (item->name.empty()) return false;
    const auto known = names_.find(item->name);
    if (known != names_.end()) {
      LYRRA_LOG_DEBUG("WARNING: Macro \"%s\" already exists. Overwriting the "
                      "old one",
                      item->name.c_str());
      item->macro_id = static_cast<int32_t>(known->second);
      replaced_.push_back(items_[known->second]);
      items_[known->second] = item;
      return false;
    }
    items_.push_back(item);
    item->macro_id = static_cast<int32_t>(items_.size() - 1);
    names_[item->name] = items_.size() - 1;
    const uint32_t hash = MacroNameHash(item->name);
    name_hashes_.push_back(hash);
    names_by_hash_[hash].push_back(item->name);
    return true;
  }

  // Registers a clone: the item already named as `copy` when there is one
  // (`copy` is then dropped), else `copy`, added. Borrowed.
  T* AddClone(std::unique_ptr<T> copy) {
    const bool named = !copy->name.empty();
    if (named) {
      T* known = Find(copy->name);
      if (known != nullptr) return known;
    }
    Add(copy.get(), named);
    return copy.release();
  }

  // The item registered under `name`, borrowed; null when there is none.
  T* Find(const std::string& name) const {
    const auto known = names_.find(name);
    return known == names_.end() ? nullptr : items_[known->second];
  }

  // Every item by slot, named and unnamed.
  const std::vector<T*>& items() const { return items_; }
  size_t size() const { return items_.size(); }
  const std::vector<uint32_t>& name_hashes() const { return name_hashes_; }
  // The names of a hash in registration order; empty when none.
  std::vector<std::string> NamesWithHash(uint32_t hash) const {
    const auto found = names_by_hash_.find(hash);
    return found == names_by_hash_.end() ? std::vector<std::string>()
                                         : found->second;
  }

 private:
  // Use count 0: destroyed now; otherwise destroyed when the count drops
  // to 0.
  static void Release(T* item) {
    if (item->use_count == 0 || --item->use_count == 0) delete item;
  }

  std::unordered_map<std::string, size_t> names_;
  std::vector<T*> items_;
  std::unordered_map<uint32_t, std::vector<std::string>> names_by_hash_;
  std::vector<uint32_t> name_hashes_;
  std::vector<T*> replaced_;
};

// The model set's global options. Covariance and duration kinds hold
// keyword kinds (kDiagC ..., kNullD ...).
struct GlobalOptions {
  bool is_discrete = false;
  int16_t num_streams = 0;
  std::vector<uint16_t> stream_widths;
  std::vector<bool> msd_flags;
  uint16_t vector_size = 0;
  int32_t covariance_kind = kDiagC;
  int32_t duration_kind = kNullD;
  uint16_t parameter_kind = 0;
  bool log_mixture_weights = false;
};

// Counts over a model set, carried to and from its message.
struct GlobalStats {
  uint32_t total_num_models = 0;
  uint32_t num_shared_models = 0;
  uint32_t max_num_states = 0;
  uint32_t min_num_states = 0;
  uint32_t total_num_states = 0;
  uint32_t num_shared_states = 0;
  uint32_t total_num_streams = 0;
  uint32_t num_shared_streams = 0;
  uint32_t max_num_streams = 0;
  uint32_t total_num_mixtures = 0;
  uint32_t num_shared_mixtures = 0;
  uint32_t total_num_vars = 0;
  uint32_t num_shared_vars = 0;
  uint32_t max_num_mixtures = 0;
  std::vector<uint32_t> max_mixes_per_stream;
  uint32_t total_num_trans_mat = 0;
  uint32_t num_shared_trans_mat = 0;
};

// The toolkit's levelled log line on standard error: levels 0 to 2 "INFO",
// 3 "WARNING", 4 "ERROR", then ": context: message". Level 5 is "FATAL" and
// ends the process with status 1; so does any other level, with "Unknown
// error level " before the context.
void Log(int level, const char* context, const char* message);

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // VOICE_BUILDING_HMM_ODRAN_MMI_MMI_MACRO_H_
