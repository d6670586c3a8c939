// Small text helpers.
#pragma once

#include <string>
#include <string_view>

namespace quarvel {

// Removes ASCII and Unicode white space at both ends (UTF-8).
std::string TrimSpace(std::string_view s);

}  // namespace quarvel
