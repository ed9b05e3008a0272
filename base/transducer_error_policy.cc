/*
 * Clears the transducer library's process-wide error-fatal flag.
 */
#include "base/transducer_error_policy.h"

#include <fst/util.h>

void MakeTransducerErrorsNonFatal() { FLAGS_fst_error_fatal = false; }
