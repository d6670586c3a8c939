// The samples of a PDF picture at a reduced size: what the picture's filters
// would give, only fewer rows and columns. They stand for the picture in its
// own colour space unchanged.
#pragma once

#include <string>

namespace quarvel {

struct ReducedPicture {
  int width = 0;
  int height = 0;
  int components = 0;   // 1, 3 or 4, eight bits each
  std::string samples;  // rows of width x components bytes
};

}  // namespace quarvel
