#include "platform/host_name.h"

#include <unistd.h>

namespace quarvel {

std::string ThisHostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  return name;
}

}  // namespace quarvel
