// Where a failure caught at a stage boundary is recorded: the stage's name
// and the failure's text. The program passes its crash log; tests pass a
// recorder. A sink never throws.
#pragma once

#include <functional>
#include <string_view>

namespace quarvel {

using CrashSink = std::function<void(std::string_view stage, std::string_view failure)>;

}  // namespace quarvel
