// Result codes of the platform's asynchronous operations.
//
// An operation that cannot finish at once returns kOkCompletionPending and
// later runs its completion callback, once, on the main thread, with kOk (or
// a byte count for reads and writes) or one of the negative errors below.

#ifndef PLUGIN_CM_RESULT_CODES_H_
#define PLUGIN_CM_RESULT_CODES_H_

#include <cstdint>

namespace cm {

enum ResultCode : int32_t {
  kOk = 0,
  kOkCompletionPending = -1,
  kErrorFailed = -2,
  kErrorBadArgument = -4,
  kErrorNoAccess = -7,
  kErrorFileNotFound = -20,
  kErrorFileExists = -21,
};

}  // namespace cm

#endif  // PLUGIN_CM_RESULT_CODES_H_
