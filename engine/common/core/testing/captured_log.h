// Collects what the engine logger writes while a test runs.
//
//   CapturedLog log;
//   DoSomething();
//   EXPECT_THAT(log.messages(), ElementsAre(HasSubstr("Failed")));
//
// Only one CapturedLog may exist at a time; it installs the logger's sink
// and removes it again when it goes away.

#ifndef ENGINE_COMMON_CORE_TESTING_CAPTURED_LOG_H_
#define ENGINE_COMMON_CORE_TESTING_CAPTURED_LOG_H_

#include <string>
#include <utility>
#include <vector>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

class CapturedLog {
 public:
  CapturedLog() {
    Entries().clear();
    Logger::GetInstance().SetSink(&Collect);
  }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;
  ~CapturedLog() { Logger::GetInstance().SetSink(nullptr); }

  // The texts written so far, in order.
  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& entry : Entries()) texts.push_back(entry.second);
    return texts;
  }
  // The levels of the messages, in the same order.
  std::vector<int> levels() const {
    std::vector<int> levels;
    for (const auto& entry : Entries()) levels.push_back(entry.first);
    return levels;
  }
  void Reset() { Entries().clear(); }

 private:
  static std::vector<std::pair<int, std::string>>& Entries() {
    static std::vector<std::pair<int, std::string>> entries;
    return entries;
  }
  static void Collect(int level, const char* /*tag*/, const char* text) {
    Entries().emplace_back(level, text);
  }
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_TESTING_CAPTURED_LOG_H_
