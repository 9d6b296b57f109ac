// Makes the self-test's first allocation fail, as on a machine out of
// memory, leaving an errno other than ENOMEM behind.
#include "failing_malloc.h"

#include <cerrno>

namespace {
const bool armed = (failing_malloc::fail_next(1, EINVAL), true);
}
