// The stream log of the synthesis service, separate from the engine logger.
//
//   SERVICE_LOG(INFO) << "Joined";
//
// writes one record, in a single write, when the statement ends:
//
//   <local time as ctime renders it, which ends with a line end>
//    <I|W|E>: <source path>:<line>: <message>
//
// The source path is the logging file's path in the source tree with the
// prefix "speech/". Information records go to standard output (not
// flushed), warnings and errors to standard error. Records from several
// threads never interleave within one stream.

#ifndef CLIENT_SYNTHESIS_SERVICE_SERVICE_LOG_H_
#define CLIENT_SYNTHESIS_SERVICE_SERVICE_LOG_H_

#include <ostream>
#include <sstream>
#include <string>

namespace speech_client_synthesis_service {

enum ServiceLogSeverity {
  kServiceLogINFO = 0,
  kServiceLogWARNING = 1,
  kServiceLogERROR = 2,
};

class ServiceLogMessage {
 public:
  ServiceLogMessage(int severity, const char* file, int line);
  // Emits the record.
  ~ServiceLogMessage();
  ServiceLogMessage(const ServiceLogMessage&) = delete;
  ServiceLogMessage& operator=(const ServiceLogMessage&) = delete;

  std::ostream& stream() { return record_; }

  // `file` as a record names it: "speech/" and the path below the source
  // root when `file` lies under it, otherwise `file` unchanged.
  static std::string SourcePath(const char* file);

 private:
  std::ostream& target_;
  std::ostringstream record_;
};

}  // namespace speech_client_synthesis_service

#define SERVICE_LOG(severity)                                        \
  ::speech_client_synthesis_service::ServiceLogMessage(              \
      ::speech_client_synthesis_service::kServiceLog##severity,      \
      __FILE__, __LINE__)                                            \
      .stream()

#endif  // CLIENT_SYNTHESIS_SERVICE_SERVICE_LOG_H_
