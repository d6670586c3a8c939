// Ending a server's idle connections at stop.
//
// The HTTP library keeps each accepted connection open for the next request
// and only looks again after its keep-alive wait, so a browser's idle
// connections hold a stopping host for that long. Shutting down the reading
// side of every connection the process has accepted on the port ends those
// waits at once; a reply being written still goes out whole.
#pragma once

namespace quarvel {

// Stops reading on every TCP connection of this process whose local port is
// `port` (not the listening socket). Returns how many were shut.
int StopReadingConnectionsOnPort(int port);

}  // namespace quarvel
