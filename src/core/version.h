// The program's version and identity.
#pragma once

namespace quarvel {

inline constexpr const char* kAppVersion = "2.0.9";
inline constexpr const char* kAppID = "Ostrel Quarvel";
inline constexpr const char* kWindowTitle = "Ostrel Quarvel 2.0.9";
// The reverse-DNS id of the desktop entry, icons and metainfo.
inline constexpr const char* kDesktopId = "com.ostrel.Quarvel";

}  // namespace quarvel
