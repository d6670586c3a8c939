/*
 * Decides which addresses an updater may contact and how version texts compare. The address check
 * parses the URL with curl, sorts a literal IP host into loopback, link-local or private, and then
 * requires the host to be on the caller's list. Version comparison reduces both texts to three
 * numbers and compares those in order. The functions keep no state between calls.
 */
#include "companions/update_rules.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <cstring>
#include <memory>

#include "core/encoding.h"
#include "core/format.h"
#include "core/strings.h"

namespace quarvel {

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// Scheme and host of a parsed address; the error is the parser's reason.
Status parseUrl(const std::string& url, std::string& scheme, std::string& host) {
  std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
  if (!u) return Error("curl을 초기화하지 못했습니다");
  // The flag lets unknown schemes parse, so that validateUpdateURL can refuse them with its own
  // scheme message.
  CURLUcode rc = curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) return Error(curl_url_strerror(rc));
  char* part = nullptr;
  if (curl_url_get(u.get(), CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
    scheme = lower(part);
    curl_free(part);
  }
  part = nullptr;
  if (curl_url_get(u.get(), CURLUPART_HOST, &part, 0) == CURLUE_OK) {
    host = part;
    curl_free(part);
  }
  // [::1] becomes ::1, the form inet_pton accepts.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  size_t zone = host.find('%');  // an IPv6 zone is not part of the address
  // The colon test limits the cut to IPv6 text, leaving a percent sign in a host name alone.
  if (zone != std::string::npos && host.find(':') != std::string::npos) host = host.substr(0, zone);
  return Status::Ok();
}

struct IpClass {
  bool isIp = false;
  bool loopback = false;
  bool linkLocal = false;  // also the local multicast ranges
  bool isPrivate = false;
};

// Compares whole bytes first, then the leading bits of the next one. For 10 bits of fe80, the
// first byte must equal FE and the mask C0 is applied to the second: BF matches, C0 does not. A
// prefix of whole bytes returns before the masked byte is read.
bool inPrefix(const unsigned char* addr, const unsigned char* prefix, int bits) {
  int whole = bits / 8;
  if (std::memcmp(addr, prefix, whole) != 0) return false;
  int rest = bits % 8;
  if (rest == 0) return true;
  unsigned char mask = static_cast<unsigned char>(0xFF << (8 - rest));
  return (addr[whole] & mask) == (prefix[whole] & mask);
}

IpClass classifyV4(const unsigned char* a) {
  IpClass c;
  c.isIp = true;
  c.loopback = a[0] == 127;
  c.linkLocal = (a[0] == 169 && a[1] == 254) || (a[0] == 224 && a[1] == 0 && a[2] == 0);
  // Masking the second byte with F0 covers 172.16 to 172.31: 31 gives 16, while 32 gives 32.
  c.isPrivate = a[0] == 10 || (a[0] == 172 && (a[1] & 0xF0) == 16) || (a[0] == 192 && a[1] == 168);
  return c;
}

IpClass classify(const std::string& host) {
  unsigned char v4[4];
  if (inet_pton(AF_INET, host.c_str(), v4) == 1) return classifyV4(v4);
  unsigned char v6[16];
  if (inet_pton(AF_INET6, host.c_str(), v6) != 1) return {};
  // An IPv4 address written in IPv6 form is the IPv4 address.
  static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  if (std::memcmp(v6, mapped, 12) == 0) return classifyV4(v6 + 12);
  IpClass c;
  c.isIp = true;
  static const unsigned char loop[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  static const unsigned char fe80[16] = {0xFE, 0x80};
  static const unsigned char ff02[16] = {0xFF, 0x02};
  static const unsigned char fc00[16] = {0xFC, 0x00};
  c.loopback = std::memcmp(v6, loop, 16) == 0;
  c.linkLocal = inPrefix(v6, fe80, 10) || inPrefix(v6, ff02, 16);
  c.isPrivate = inPrefix(v6, fc00, 7);
  return c;
}

}  // namespace

Status validateUpdateURL(const std::string& url, const std::vector<std::string>& allowedHosts) {
  std::string scheme, host;
  if (Status parsed = parseUrl(url, scheme, host); !parsed) {
    return Errorf("잘못된 URL: %w", {parsed.error()});
  }
  if (scheme != "https" && scheme != "http") return Errorf("허용되지 않는 스킴: %s", {scheme});
  IpClass ip = classify(host);
  // Loopback skips both range checks but must still be listed; a link-local or private address is
  // refused even when listed.
  if (ip.isIp && !ip.loopback && ip.linkLocal) return Errorf("차단된 IP 범위: %s", {host});
  if (ip.isIp && !ip.loopback && ip.isPrivate) return Errorf("차단된 사설 IP: %s", {host});
  const std::string h = lower(host);
  for (const std::string& allowed : allowedHosts) {
    if (lower(allowed) == h) return Status::Ok();
  }
  return Errorf("허용되지 않는 업데이트 서버: %s", {host});
}

std::string UrlHost(const std::string& url) {
  // The letter case of the parsed host is kept, unlike the lower-cased copy compared with the
  // allowed list.
  std::string scheme, host;
  if (!parseUrl(url, scheme, host)) return "";
  return host;
}

std::string sanitizeVersion(const std::string& version) {
  std::string v = TrimSpace(version);
  for (size_t pos; (pos = v.find("..")) != std::string::npos;) v.erase(pos, 2);
  std::string out;
  for (char c : v) {
    if (c != '/' && c != '\\') out += c;
  }
  return out;
}

std::array<long long, 3> parseVersionParts(const std::string& version) {
  std::string v = lower(TrimSpace(version));
  if (!v.empty() && v[0] == 'v') v.erase(0, 1);
  size_t cut = v.find_first_of("-+");
  if (cut != std::string::npos) v.erase(cut);
  std::array<long long, 3> parts{0, 0, 0};
  size_t start = 0;
  // A missing piece stays 0, so 1.10 gives 1, 10, 0. After a trailing dot, start equals the size,
  // and substr still validly yields an empty piece.
  for (int i = 0; i < 3 && start <= v.size(); ++i) {
    size_t dot = v.find('.', start);
    std::string piece = v.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    long long n = 0;
    for (char c : piece) {
      if (c < '0' || c > '9') break;
      // Checked before multiplying, so n stays near 10^15 at most and cannot overflow.
      if (n > 100000000000000LL) break;  // absurdly long: stop growing
      n = n * 10 + (c - '0');
    }
    parts[i] = n;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts;
}

int compareVersions(const std::string& a, const std::string& b) {
  auto pa = parseVersionParts(a), pb = parseVersionParts(b);
  for (int i = 0; i < 3; ++i) {
    // Numbers, not text, are compared: 1.10 is newer than 1.9, and 1.2.0-beta equals 1.2.
    if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
  }
  return 0;
}

std::string EscapePathSegment(const std::string& text) { return PercentEncode(text, "$&+:=@"); }

std::string TrimTrailingSlashes(std::string address) {
  while (!address.empty() && address.back() == '/') address.pop_back();
  return address;
}

}  // namespace quarvel
