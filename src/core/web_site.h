// The maker's web site: opened by OpenBlog, and the base of the update
// check's web-site interface; and the maker's direct update server, asked
// when the web site has no answer ($QUARVEL_UPDATE_URL replaces it).
#pragma once

namespace quarvel {

inline constexpr const char* kWebSiteAddress = "https://ostrel.com";
inline constexpr const char* kDirectUpdateServerAddress = "http://203.0.113.41:8400";

}  // namespace quarvel
