#include "db/logon/UMongoConnectionString.h"

#include <algorithm>
#include <cctype>

#include "app/USystemUtils.h"
#include "db/logon/UDnsSrvResolver.h"
#include "db/logon/ULogonOption.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/providers/mongodb/UMongoProvider.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

std::string ResolveMongoSrvHosts(const std::string& host) {
    std::string h = LowerCase(Trim(host));
    while (!h.empty() && h.back() == '.') h.pop_back();
    if (!IsValidDnsName(h)) throw Exception("The MongoDB SRV host \"" + host + "\" is not a valid DNS name");
    size_t dot = h.find('.');
    std::string parent = dot == std::string::npos ? std::string() : h.substr(dot + 1);
    // An SRV host names at least {host}.{domain}.{tld}, so that its records stay inside a domain of
    // its own.
    if (parent.find('.') == std::string::npos)
        throw Exception("The MongoDB SRV host \"" + host + "\" must have at least three dot-separated parts");
    std::string name = "_mongodb._tcp." + h;
    std::string result;
    for (const TSrvRecord& r : GetDnsSrvResolver().LookupSrv(name)) {
        std::string target = LowerCase(r.Target);
        if (!EndsStr("." + parent, target))
            throw Exception("The DNS SRV record \"" + r.Target + "\" of \"" + name +
                            "\" lies outside the domain \"" + parent + "\"; it is refused");
        if (!result.empty()) result += ",";
        result += r.Target + ":" + IntToStr(r.Port);
    }
    return result;
}

std::string BuildMongoConnectionString(const TUniConnection& connection) {
    TMongoUriSettings s;
    s.Server = connection.Server;
    s.Port = connection.Port;
    s.Username = connection.Username;
    s.Password = connection.Password;
    s.AdditionalServers = ProviderOption(&connection.SpecificOptions, "AdditionalServers");
    s.Options = Trim(ProviderOption(&connection.SpecificOptions, "MongoDB.ConnectionOptions"));
    return BuildMongoUri(s);
}

std::string PercentEncodeUriPart(std::string_view text) { return MongoPercentEncode(text); }

std::string PercentDecodeUriPart(std::string_view text) {
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether text holds a character a user name or password must have percent-encoded in a URI: "@",
// "/", "?", "#", "[", "]", a second ":" (the first one parts the name from the password), or a "%"
// that starts no "%XX" escape.
bool HoldsUnencoded(std::string_view text) {
    bool colon = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '@' || c == '/' || c == '?' || c == '#' || c == '[' || c == ']') return true;
        if (c == ':') {
            if (colon) return true;
            colon = true;
        }
        if (c == '%' && (i + 2 >= text.size() || !IsHexDigit(text[i + 1]) || !IsHexDigit(text[i + 2])))
            return true;
    }
    return false;
}

}  // namespace

bool UriHoldsUnencodedUserPart(const std::string& uri) {
    const size_t scheme = uri.find("://");
    if (scheme == std::string::npos) return false;
    const size_t from = scheme + 3;
    if (uri.find('@', from) == std::string::npos) return false;
    // Where the client library parts the URI: the authority (user part and hosts) ends at the first
    // "/" or "?", the database at the "?" after it.
    const size_t authorityEnd = std::min(uri.find_first_of("/?", from), uri.size());
    const std::string_view authority = std::string_view(uri).substr(from, authorityEnd - from);
    const size_t at = authority.find('@');
    if (at != std::string::npos) {
        // One "@" ends the user part; another is one of the password's.
        if (authority.find('@', at + 1) != std::string::npos) return true;
        if (HoldsUnencoded(authority.substr(0, at))) return true;
    }
    const std::string rest = uri.substr(authorityEnd);
    const size_t query = rest.find('?');
    // A database name with an "@": the rest of a password after its "/".
    if (rest.substr(0, query).find('@') != std::string::npos) return true;
    if (query == std::string::npos) return false;
    bool optionAt = false;
    for (const std::string& item : SplitString(rest.substr(query + 1), "&")) {
        const size_t itemAt = item.find('@');
        if (itemAt == std::string::npos) continue;
        // An "@" of an option's value ("appName=a@b") is none of a user part's; one anywhere else
        // among the options (before an "=", in a name that is no option's) is.
        const size_t eq = item.find('=');
        if (eq == std::string::npos || eq > itemAt || eq == 0 ||
            !std::all_of(item.begin(), item.begin() + static_cast<std::ptrdiff_t>(eq),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            return true;
        optionAt = true;
    }
    // Without a user part, an "@" in an option's value cannot be told from the end of a user part
    // whose password holds a "/" or "?" ("u:5/db?appName=x@h": host "u", port 5, or user "u" with
    // the password "5/db?appName=x"): written as it stands it is refused, "%40" is the option's.
    return optionAt && at == std::string::npos;
}

std::string HideUriUserPart(const std::string& uri) {
    const size_t scheme = uri.find("://");
    const size_t lastAt = uri.rfind('@');
    if (scheme == std::string::npos || lastAt == std::string::npos || lastAt < scheme) return uri;
    return uri.substr(0, scheme + 3) + "<user>:<password>" + uri.substr(lastAt);
}

std::string GetUriPassword(const std::string& uri) {
    size_t scheme = uri.find("://");
    if (scheme == std::string::npos) return std::string();
    size_t at = uri.find('@', scheme + 3);
    if (at == std::string::npos) return std::string();
    std::string user = uri.substr(scheme + 3, at - scheme - 3);
    size_t colon = user.find(':');
    return colon == std::string::npos ? std::string() : user.substr(colon + 1);
}

std::string ReplaceUriPassword(const std::string& uri, const std::string& password) {
    if (password.empty() || uri.find(password) == std::string::npos) return uri;
    size_t scheme = uri.find("://");
    size_t at = uri.find('@');
    if (scheme == std::string::npos || at == std::string::npos) return uri;
    size_t colon = uri.find(':', scheme + 3);
    std::string user = uri.substr(scheme + 3, (colon == std::string::npos ? at : colon) - scheme - 3);
    return uri.substr(0, scheme) + "://" + user + ":<password>@" + uri.substr(at + 1);
}

std::string MaskUriPassword(const std::string& uri) {
    // Where a password written as it stands ends is not known: all that could be part of it goes.
    if (UriHoldsUnencodedUserPart(uri)) return HideUriUserPart(uri);
    // An "@" only in the options after the hosts and a "/" (appName=a@b) ends no user part.
    if (const size_t scheme = uri.find("://"); scheme != std::string::npos) {
        const size_t at = uri.find('@', scheme + 3), query = uri.find('?', scheme + 3),
                     slash = uri.find('/', scheme + 3);
        if (at != std::string::npos && query < at && slash < query) return uri;
    }
    return ReplaceUriPassword(uri, GetUriPassword(uri));
}

TMongoUriParts SplitMongoUri(const std::string& uri) {
    TMongoUriParts parts;
    parts.Srv = StartsStr("mongodb+srv://", uri);
    if (!parts.Srv && !StartsStr("mongodb://", uri)) return parts;
    std::string rest = uri.substr(parts.Srv ? 14 : 10);
    if (const size_t query = rest.find('?'); query != std::string::npos) {
        parts.Options = rest.substr(query + 1);
        rest.resize(query);
    }
    if (const size_t slash = rest.find('/'); slash != std::string::npos) {
        parts.Database = rest.substr(slash + 1);
        rest.resize(slash);
    }
    if (const size_t at = rest.find('@'); at != std::string::npos) {
        parts.HasUser = true;
        parts.UserPart = rest.substr(0, at);
        rest = rest.substr(at + 1);
    }
    parts.Hosts = rest;
    return parts;
}

void CheckMongoUri(const std::string& uri, const std::string& place) {
    const std::string text = Trim(uri);
    const std::string named = "the URI \"" + MaskUriPassword(text) + "\"";
    const std::string shown =
        "The URI \"" + MaskUriPassword(text) + "\"" + (place.empty() ? "" : " (" + place + ")");
    const std::string form = "mongodb://host:port/database, or mongodb+srv://host/database";
    const TMongoUriParts parts = SplitMongoUri(text);
    if (!parts.Srv && !StartsStr("mongodb://", text))
        throw Exception(
            shown + " is not a MongoDB connection string, which starts with mongodb:// or mongodb+srv:// (" +
            form + ").");
    if (UriHoldsUnencodedUserPart(text))
        // Where the user part ends is not known, so the message hides all that could belong to it.
        throw Exception("The URI \"" + HideUriUserPart(text) + "\"" +
                        (place.empty() ? "" : " (" + place + ")") +
                        " holds a user name or password that is not percent-encoded: write \"@\" as %40, "
                        "\":\" as %3A, \"/\" as %2F, \"?\" as %3F, \"#\" as %23 and \"%\" as %25 (" +
                        form + "). Nothing was sent to the server.");
    for (const std::string& host : SplitString(parts.Hosts, ",")) {
        // "[::1]:27017" is an IPv6 address with its port. An SRV host has no port (its records give them).
        const size_t close = StartsStr("[", host) ? host.find(']') : std::string::npos;
        const size_t colon = host.find(':', close == std::string::npos ? 0 : close);
        if (Trim(host.substr(0, colon)).empty())
            throw Exception(shown +
                            (Trim(parts.Hosts).empty() || parts.Hosts.find(',') == std::string::npos
                                 ? " names no server"
                                 : " has an empty entry in its server list") +
                            ": write it as " + form + ".");
        if (colon != std::string::npos && !parts.Srv)
            PortNumber(host.substr(colon + 1), 0, "in " + named + (place.empty() ? "" : ", " + place));
    }
}

std::string ReplaceUriDatabase(const std::string& uri, const std::string& database) {
    const size_t scheme = uri.find("://");
    if (database.empty() || scheme == std::string::npos) return uri;
    // As the logon reads a URI: the path is what lies between the first "/" after the hosts and "?".
    const size_t query = std::min(uri.find('?', scheme + 3), uri.size());
    const size_t slash = uri.find('/', scheme + 3);
    if (slash == std::string::npos || slash > query)
        return uri.substr(0, query) + "/" + database + uri.substr(query);
    return uri.substr(0, slash + 1) + database + uri.substr(query);
}

std::string GetBsonLibraryPath() { return GetAppPath() + "libbson-1.0.so.0"; }
std::string GetMongoClientLibraryPath() { return GetAppPath() + "libmongoc-1.0.so.0"; }

}  // namespace quorlix
