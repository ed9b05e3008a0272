/*
 * Routes logger output into the innermost live ScopedLogCapture through one file-level pointer.
 * Each capture saves the previous pointer and threshold and restores them when destroyed, so
 * captures must end in the reverse order of their creation.
 */
#include "engine/common/core/testing/log_capture.h"

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

std::vector<ScopedLogCapture::Message>* current_messages = nullptr;

// Messages logged while no capture is live are dropped, not stored.
void RecordingSink(int level, const char* /*tag*/, const char* text) {
  if (current_messages != nullptr) current_messages->push_back({level, text});
}

}  // namespace

ScopedLogCapture::ScopedLogCapture(int level)
    : previous_messages_(current_messages),
      previous_level_(Logger::GetInstance().GetLevel()) {
  current_messages = &messages_;
  Logger::GetInstance().SetLevel(level);
  Logger::GetInstance().SetSink(RecordingSink);
}

ScopedLogCapture::~ScopedLogCapture() {
  current_messages = previous_messages_;
  // Only the outermost capture removes the sink. An inner capture leaves RecordingSink installed
  // for the capture that encloses it.
  if (current_messages == nullptr) Logger::GetInstance().SetSink(nullptr);
  Logger::GetInstance().SetLevel(previous_level_);
}

std::vector<std::string> ScopedLogCapture::Texts(int level) const {
  std::vector<std::string> texts;
  for (const Message& message : messages_) {
    if (message.level == level) texts.push_back(message.text);
  }
  return texts;
}

std::vector<std::string> ScopedLogCapture::TextsAbove(int level) const {
  std::vector<std::string> texts;
  for (const Message& message : messages_) {
    if (message.level > level) texts.push_back(message.text);
  }
  return texts;
}

}  // namespace lyrra
}  // namespace speech
