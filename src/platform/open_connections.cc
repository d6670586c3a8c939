/*
 * Walks the process's own descriptors in /proc and shuts the reading side of connected sockets on
 * one local port.
 */
#include "platform/open_connections.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>

namespace quarvel {
namespace {

bool isConnectedOnPort(int fd, int port) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  sockaddr_storage local {};
  socklen_t length = sizeof local;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return false;
  // Stays -1 for other address families, such as Unix sockets, so they match no real port.
  int localPort = -1;
  if (local.ss_family == AF_INET) localPort = ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
  if (local.ss_family == AF_INET6) localPort = ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
  if (localPort != port) return false;
  // A listening socket has no peer.
  sockaddr_storage peer {};
  // getsockname has overwritten the length, so it is set to the full buffer again.
  length = sizeof peer;
  return ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

}  // namespace

int StopReadingConnectionsOnPort(int port) {
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return 0;
  int shut = 0;
  while (dirent* entry = ::readdir(dir)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    // Skips "." and "..", which are not numbers, and the descriptor of this listing itself.
    if (end == entry->d_name || *end != '\0' || fd == ::dirfd(dir)) continue;
    // A blocked read now sees end of stream; the descriptor stays open for its owner to close.
    if (isConnectedOnPort(static_cast<int>(fd), port) && ::shutdown(static_cast<int>(fd), SHUT_RD) == 0) ++shut;
  }
  ::closedir(dir);
  return shut;
}

}  // namespace quarvel
