/*
 * Builds version texts from the constants and reads the web site and support address from the
 * settings on every call. When the trimmed setting is empty, the defaults apply.
 */
#include "app/UProductInfo.h"

#include "app/UAppConfig.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

std::string GetAppVersionText() { return std::string(kVersionMajor) + "." + kVersionMinor; }

std::string GetAppFullVersion() { return GetAppVersionText() + "." + kVersionRelease + "." + kVersionBuild; }

std::string GetWebSiteUrl() {
    std::string site = Trim(ReadAppConfig("WebSite"));
    if (site.empty()) site = kDefaultWebSite;
    while (!site.empty() && site.back() == '/') site.pop_back();
    return site;
}

std::string GetWebPageUrl(const std::string& path) { return GetWebSiteUrl() + path; }

std::string GetSupportEmail() {
    std::string mail = Trim(ReadAppConfig("SupportEmail"));
    return mail.empty() ? std::string(kDefaultSupportEmail) : mail;
}

}  // namespace quorlix
