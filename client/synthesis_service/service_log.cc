#include "client/synthesis_service/service_log.h"

#include <cstring>
#include <ctime>
#include <iostream>

#include "client/synthesis_service/threading.h"

namespace speech_client_synthesis_service {
namespace {

// Keeps records whole. Never destroyed, so threads may log while the
// process exits.
Mutex& ServiceLogMutex() {
  static Mutex* mutex = Threading().CreateMutex().release();
  return *mutex;
}

// Created during static initialisation, before any thread starts.
const bool kMutexReady = (ServiceLogMutex(), true);

}  // namespace

ServiceLogMessage::ServiceLogMessage(int severity, const char* file, int line)
    : target_(severity == kServiceLogINFO ? std::cout : std::cerr) {
  (void)kMutexReady;
  time_t now = time(nullptr);
  char when[64];
  if (ctime_r(&now, when) == nullptr) {
    record_.setstate(std::ios::failbit);
    return;
  }
  record_ << when << ' ' << "IWE"[severity] << ": " << SourcePath(file) << ':'
          << line << ": ";
}

ServiceLogMessage::~ServiceLogMessage() {
  ScopedLock lock(ServiceLogMutex());
  if (!record_.fail()) record_ << '\n';
  const std::string text = record_.str();
  target_.write(text.data(), text.size());
}

std::string ServiceLogMessage::SourcePath(const char* file) {
  // The compiler names a file absolutely, or relative to the build tree.
  for (const char* root : {LYRRA_SOURCE_ROOT, LYRRA_SOURCE_ROOT_FROM_BUILD}) {
    const size_t length = strlen(root);
    if (length > 0 && strncmp(file, root, length) == 0) {
      return std::string("speech/") + (file + length);
    }
  }
  return file;
}

}  // namespace speech_client_synthesis_service
