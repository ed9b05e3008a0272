/*
 * Defines the command-line flags for saving symbol tables and for the input and output
 * directories.
 */
#include "nlp/grm/language/util/flags.h"

DEFINE_bool(save_symbols, false,
            "Keep symbol tables associated with generated fsts.");
DEFINE_string(indir, "", "The directory with the source files.");
DEFINE_string(outdir, "", "The directory in which we'll write the output.");
