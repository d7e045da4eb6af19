#pragma once
// The product's name, version and the addresses of the maker's web site and support mailbox.
//
// The web site (help, product and update-news pages, the version-check and error-report services)
// and the support address are settings: keys "WebSite" and "SupportEmail" of section "App" of
// "conf.ini"; without them the defaults below apply.
#include <string>

namespace quorlix {

inline constexpr const char* kProductName = "Quorlix";
inline constexpr const char* kVersionMajor = "2";
inline constexpr const char* kVersionMinor = "8";
inline constexpr const char* kVersionRelease = "4";
inline constexpr const char* kVersionBuild = "251028";
inline constexpr const char* kDefaultWebSite = "https://www.quorlix.com";
inline constexpr const char* kDefaultSupportEmail = "support@quorlix.com";

// "2.8"
std::string GetAppVersionText();
// "2.8.4.251028"
std::string GetAppFullVersion();

// The web site's base address without a trailing "/".
std::string GetWebSiteUrl();
// The base address followed by path (which begins with "/").
std::string GetWebPageUrl(const std::string& path);
std::string GetSupportEmail();

}  // namespace quorlix
