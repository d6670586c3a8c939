// How a host opens a finished cover: with the desktop's program for PDFs
// other than this one; when there is none, the page is told
// ("desktop:not-opened" {path}) and shows where the file is.
#pragma once

#include <functional>
#include <string>

#include "platform/shell.h"

namespace quarvel {

std::function<void(const std::string&)> CoverOpener(Shell& shell);

}  // namespace quarvel
