// The maker's web site: opened by OpenBlog, and the base of the update
// check's web-site interface.
#pragma once

namespace quarvel {

inline constexpr const char* kWebSiteAddress = "https://ostrel.com";

}  // namespace quarvel
