// The pure rules of updating: which addresses may be used, version numbers,
// and the download link and file name built from an answer.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/error.h"

namespace quarvel {

// validateUpdateURL: an http(s) address whose host is one of `allowedHosts`
// (ignoring letter case) and, when it is a literal IP address, neither
// link-local/multicast nor private unless it is a loopback address. The host
// is classified from the parsed address, never from its text.
Status validateUpdateURL(const std::string& url, const std::vector<std::string>& allowedHosts);

// Trim, then remove every "..", every slash and every backslash.
std::string sanitizeVersion(const std::string& version);
// Three numbers: trimmed, lower-cased, one leading "v" gone, cut at the first
// "-" or "+", split at "."; each piece's leading digits (0 without any).
std::array<long long, 3> parseVersionParts(const std::string& version);
// -1, 0 or 1 as `a` is older than, equal to or newer than `b`.
int compareVersions(const std::string& a, const std::string& b);

// A text escaped as one URL path segment (letters, digits and -_.~$&+:=@ stay).
std::string EscapePathSegment(const std::string& text);

// The host of an address without port and brackets, "" when it does not parse.
std::string UrlHost(const std::string& url);

// Removes every trailing "/".
std::string TrimTrailingSlashes(std::string address);

}  // namespace quarvel
