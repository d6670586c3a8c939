// A failed system call as an error the user can read: a Korean sentence for
// the errno, with the system's own (English) text kept as the cause.
#pragma once

#include <cerrno>

#include "core/error.h"

namespace quarvel {

// The error for `err` (errno by default); ENOENT is of kind notFound.
Error SystemError(int err = errno);

}  // namespace quarvel
