#pragma once
// DNS SRV look-ups through the system resolver (no program is started). The resolver in use is a
// replaceable object so that tests can give the answers a name server would.
#include <string>
#include <vector>

namespace quorlix {

struct TSrvRecord {
    std::string Target;  // host name, without the final "."
    int Port = 0;
    int Priority = 0;
    int Weight = 0;
};

class IDnsSrvResolver {
public:
    virtual ~IDnsSrvResolver() = default;
    // The SRV records of name in the order of the answer. Raises Exception naming the name and the
    // resolver's reason when the look-up fails or the answer holds no SRV record.
    virtual std::vector<TSrvRecord> LookupSrv(const std::string& name) = 0;
};

// The system's resolver (res_query, configured by /etc/resolv.conf).
class TSystemSrvResolver : public IDnsSrvResolver {
public:
    std::vector<TSrvRecord> LookupSrv(const std::string& name) override;
};

// The resolver in use: the one set by SetDnsSrvResolver, else the system's.
IDnsSrvResolver& GetDnsSrvResolver();
// resolver: not owned, must outlive its use; nullptr returns to the system's resolver.
void SetDnsSrvResolver(IDnsSrvResolver* resolver);

// True for a DNS name of letters, digits, "-" and "." only, with no empty label.
bool IsValidDnsName(const std::string& name);

}  // namespace quorlix
