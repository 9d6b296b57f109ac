// Makes every allocation of the self-test's own fail, as on a machine out of
// memory, leaving an errno other than ENOMEM behind.
#include "failing_malloc.h"

#include <cerrno>
#include <climits>

namespace {
const bool armed = (failing_malloc::fail_next(INT_MAX, EINVAL), true);
}
