/*
 * Finds the SRV records of a name with res_query and parses the raw DNS answer by hand. It skips
 * the fixed header and every question entry, then walks each answer record and keeps only the SRV
 * records whose data is long enough, expanding compressed names with dn_expand. Any inconsistency
 * in the bytes raises instead of reading past the answer. A process-wide pointer lets a test put
 * in its own resolver, and the system resolver serves when none is set.
 */
#include "db/logon/UDnsSrvResolver.h"

#include <arpa/nameser.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// Null selects the function-local system resolver in GetDnsSrvResolver.
IDnsSrvResolver* gResolver = nullptr;  // not owned

// DNS fields are big-endian: bytes 0x01 0xBB give 443.
uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

[[noreturn]] void RaiseLookupError(const std::string& name, const std::string& reason) {
    throw Exception("Cannot look up the DNS SRV records of \"" + name + "\": " + reason);
}

}  // namespace

// Labels must be 1 to 63 characters. "a..b" fails at the second dot, and a trailing "." fails
// because the last label is empty.
bool IsValidDnsName(const std::string& name) {
    if (name.empty() || name.size() > 253) return false;
    size_t labelLen = 0;
    for (char c : name) {
        if (c == '.') {
            if (labelLen == 0) return false;
            labelLen = 0;
            continue;
        }
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok || ++labelLen > 63) return false;
    }
    return labelLen > 0;
}

std::vector<TSrvRecord> TSystemSrvResolver::LookupSrv(const std::string& name) {
    unsigned char answer[NS_MAXMSG];
    // res_query returns the answer's length, or -1 with the reason in h_errno.
    int len = res_query(name.c_str(), C_IN, T_SRV, answer, sizeof answer);
    if (len < 0) RaiseLookupError(name, hstrerror(h_errno));
    // HFIXEDSZ is the 12-byte header, which holds the question count at offset 4 and the answer
    // count at offset 6.
    if (len < HFIXEDSZ) RaiseLookupError(name, "the answer is too short");
    const unsigned char* end = answer + len;
    const unsigned char* p = answer + HFIXEDSZ;
    int questions = Read16(answer + 4);
    int answers = Read16(answer + 6);
    char host[NS_MAXDNAME];
    for (int i = 0; i < questions; ++i) {
        // A question is a name followed by QFIXEDSZ bytes of type and class; only its length
        // matters here.
        int n = dn_expand(answer, end, p, host, sizeof host);
        if (n < 0 || p + n + QFIXEDSZ > end) RaiseLookupError(name, "the answer is malformed");
        p += n + QFIXEDSZ;
    }
    std::vector<TSrvRecord> out;
    for (int i = 0; i < answers; ++i) {
        int n = dn_expand(answer, end, p, host, sizeof host);
        if (n < 0 || p + n + RRFIXEDSZ > end) RaiseLookupError(name, "the answer is malformed");
        p += n;
        // The fixed part after the name is type (2 bytes), class (2), TTL (4) and data length (2),
        // so the length sits at offset 8.
        int type = Read16(p);
        int rdLen = Read16(p + 8);
        p += RRFIXEDSZ;
        if (p + rdLen > end) RaiseLookupError(name, "the answer is malformed");
        // SRV data is priority, weight and port (6 bytes) and then the target name, so at least 7
        // bytes are needed. Records of other types are skipped by their data length.
        if (type == T_SRV && rdLen >= 7) {
            TSrvRecord r;
            r.Priority = Read16(p);
            r.Weight = Read16(p + 2);
            r.Port = Read16(p + 4);
            if (dn_expand(answer, end, p + 6, host, sizeof host) < 0)
                RaiseLookupError(name, "the answer is malformed");
            r.Target = host;
            while (!r.Target.empty() && r.Target.back() == '.') r.Target.pop_back();
            out.push_back(std::move(r));
        }
        p += rdLen;
    }
    // Callers never get an empty list: an answer without SRV records raises.
    if (out.empty()) RaiseLookupError(name, "the answer holds no SRV record");
    return out;
}

IDnsSrvResolver& GetDnsSrvResolver() {
    static TSystemSrvResolver system;
    return gResolver ? *gResolver : system;
}

void SetDnsSrvResolver(IDnsSrvResolver* resolver) { gResolver = resolver; }

}  // namespace quorlix
