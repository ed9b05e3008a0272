// Command-line flags of the grammar library. They are registered at
// start-up with their defaults; nothing in the engine reads them.

#ifndef NLP_GRM_LANGUAGE_UTIL_FLAGS_H_
#define NLP_GRM_LANGUAGE_UTIL_FLAGS_H_

#include <string>

#include "base/flags.h"

DECLARE_bool(save_symbols);
DECLARE_string(indir);
DECLARE_string(outdir);

#endif  // NLP_GRM_LANGUAGE_UTIL_FLAGS_H_
