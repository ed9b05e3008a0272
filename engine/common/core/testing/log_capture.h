// Records what the engine logger writes while it lives, for tests that check
// logged messages. Captures nest: the innermost one records. Not
// thread-safe.
//
//   ScopedLogCapture log;
//   ... code under test ...
//   EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr("...")));

#ifndef ENGINE_COMMON_CORE_TESTING_LOG_CAPTURE_H_
#define ENGINE_COMMON_CORE_TESTING_LOG_CAPTURE_H_

#include <string>
#include <vector>

namespace speech {
namespace lyrra {

class ScopedLogCapture {
 public:
  struct Message {
    int level;
    std::string text;
  };

  // Installs a sink and sets the threshold to `level`; the destructor
  // restores the enclosing capture, or output to standard output, and the
  // previous threshold.
  explicit ScopedLogCapture(int level = 2);
  ~ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

  const std::vector<Message>& messages() const { return messages_; }
  // The texts of the messages at `level`, in order.
  std::vector<std::string> Texts(int level) const;
  // The texts of the messages above `level`, in order: with
  // Each(Not(HasSubstr(...))), what must stay out of those levels.
  std::vector<std::string> TextsAbove(int level) const;
  void Clear() { messages_.clear(); }

 private:
  std::vector<Message> messages_;
  std::vector<Message>* previous_messages_;
  int previous_level_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_TESTING_LOG_CAPTURE_H_
