// The name of this machine, as claims on shared folders record it.
#pragma once

#include <string>

namespace quarvel {

// The system's host name; "localhost" when it cannot be asked.
std::string ThisHostName();

}  // namespace quarvel
