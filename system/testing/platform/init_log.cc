// Stand-in platform utility library.
#include "hearthos/init_log.h"

#include <stdio.h>

namespace hearthos {

void InitLog(int flags) { fprintf(stderr, "InitLog(%d)\n", flags); }

}  // namespace hearthos
