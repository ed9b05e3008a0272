// BidirectionalMap: a closed vocabulary of names (phones, stress values,
// class names ...) coded as dense integers 0 .. n-1 and back.
//
// Codes are T's non-negative values, so a map holds at most
// numeric_limits<T>::max() entries. Filled once by Initialize, then only read; readers share it without
// locks. Lookups never insert: a missing entry gives -1 and a missing code
// the empty text, each with one logged error.

#ifndef ENGINE_LING_ARCH_BIDIRECTIONAL_MAP_H_
#define ENGINE_LING_ARCH_BIDIRECTIONAL_MAP_H_

#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

template <typename T>
class BidirectionalMap {
 public:
  // `name` appears in the error messages.
  explicit BidirectionalMap(const std::string& name) : name_(name) {}
  virtual ~BidirectionalMap() = default;

  // Replaces the content by `entries` in order; a repeated entry keeps the
  // code of its first appearance.
  virtual void Initialize(const std::vector<std::string>& entries) {
    codes_.clear();
    entries_.clear();
    for (const std::string& entry : entries) {
      if (codes_.count(entry) != 0) continue;
      if (entries_.size() >= static_cast<size_t>(std::numeric_limits<T>::max())) {
        LYRRA_LOG_ERROR("Bidirectional map \"%s\" is full at \"%s\"",
                        name_.c_str(), entry.c_str());
        break;
      }
      entries_.push_back(entry);
      codes_[entry] = static_cast<T>(entries_.size() - 1);
    }
  }

  // The code of `entry`; -1 when absent (logged, except for the text "-1").
  T GetIndex(const std::string& entry) const {
    const auto it = codes_.find(entry);
    if (it != codes_.end()) return it->second;
    if (entry != "-1") {
      LYRRA_LOG_ERROR(
          "Request for missing entry '%s' in bidirectional map \"%s\"",
          entry.c_str(), name_.c_str());
    }
    return static_cast<T>(-1);
  }

  // The entry of `code`; an empty text, with an error, when out of range.
  const std::string& GetEntry(T code) const {
    const long long index = static_cast<long long>(code);
    if (index >= 0 && index < static_cast<long long>(entries_.size())) {
      return entries_[index];
    }
    LYRRA_LOG_ERROR("Request for missing index \"%d\" in bidirectional map \"%s\"",
                    static_cast<int>(code), name_.c_str());
    static const std::string* const kEmpty = new std::string();
    return *kEmpty;
  }

  T Size() const { return static_cast<T>(entries_.size()); }
  const std::string& name() const { return name_; }

 private:
  std::unordered_map<std::string, T> codes_;
  std::vector<std::string> entries_;
  std::string name_;
};

// The phone inventory: always holds the silence phone "sil".
class PhoneMapping : public BidirectionalMap<short> {
 public:
  explicit PhoneMapping(const std::string& name)
      : BidirectionalMap<short>(name) {}

  // The base Initialize, then "sil" appended when `entries` lack it.
  void Initialize(const std::vector<std::string>& entries) override {
    BidirectionalMap<short>::Initialize(entries);
    for (const std::string& entry : entries) {
      if (entry == "sil") return;
    }
    BidirectionalMap<short>::Initialize(WithSilence(entries));
  }

 private:
  static std::vector<std::string> WithSilence(
      std::vector<std::string> entries) {
    entries.push_back("sil");
    return entries;
  }
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_LING_ARCH_BIDIRECTIONAL_MAP_H_
