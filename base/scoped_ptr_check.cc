/*
 * Defines the self-reset hook with an empty body, so calls return at once.
 */
#include "base/scoped_ptr_check.h"

void ScopedPtrSelfResetCheck() {}
