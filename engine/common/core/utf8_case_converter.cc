#include "engine/common/core/utf8_case_converter.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/utf8_code_points.h"

namespace speech {
namespace lyrra {
namespace {

typedef std::map<int32_t, int32_t> LowercaseTable;

// The published table. A table is never changed once published: a refill
// swaps in a new one, and a conversion keeps the one it took alive.
class PublishedTable {
 public:
  // Never destroyed, so that a conversion still running while the process
  // exits does not meet a destroyed mutex.
  static PublishedTable& Instance() {
    static PublishedTable* instance = new PublishedTable();
    return *instance;
  }

  std::shared_ptr<const LowercaseTable> Get() {
    std::lock_guard<std::mutex> lock(mutex_);
    return table_;
  }

  void Publish(std::shared_ptr<const LowercaseTable> table) {
    std::lock_guard<std::mutex> lock(mutex_);
    table_.swap(table);
    // The old table, now in `table`, is freed after the lock is released.
  }

 private:
  PublishedTable() : table_(std::make_shared<LowercaseTable>()) {}

  std::mutex mutex_;
  std::shared_ptr<const LowercaseTable> table_;
};

bool IsTableCodePoint(int32_t c) {
  return c > 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

}  // namespace

std::string Utf8CaseConverterImpVitrelCapsa::ToLower(
    const std::string& text) const {
  const std::shared_ptr<const LowercaseTable> table =
      PublishedTable::Instance().Get();
  std::vector<int32_t> code_points;
  DecodeUtf8(text, &code_points);
  for (int32_t& c : code_points) {
    const auto it = table->find(c);
    if (it != table->end()) c = it->second;
  }
  return EncodeUtf8(code_points);
}

std::string Utf8CaseConverterImpVitrelCapsa::Transform(
    const std::string& text) const {
  return text;
}

Utf8CaseConverter::Utf8CaseConverter(const std::string& language)
    : implementation_(new Utf8CaseConverterImpVitrelCapsa(language)) {}

void SetLowercaseTable(const std::string& text, const std::string& lower) {
  std::vector<int32_t> from;
  std::vector<int32_t> to;
  DecodeUtf8(text, &from);
  DecodeUtf8(lower, &to);
  auto table = std::make_shared<LowercaseTable>();
  if (from.size() != to.size()) {
    LYRRA_LOG_ERROR(
        "String and lowercase version don't have same unicode codepoint "
        "length.");
  } else {
    for (size_t i = 0; i < from.size(); ++i) {
      if (IsTableCodePoint(from[i]) && IsTableCodePoint(to[i])) {
        (*table)[from[i]] = to[i];
      }
    }
  }
  PublishedTable::Instance().Publish(std::move(table));
}

}  // namespace lyrra
}  // namespace speech
