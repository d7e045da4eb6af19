#include "platform/dac/providers/mysql/UMysqlProvider.h"

#include "platform/dac/UDBError.h"

namespace quorlix {
namespace {
class TStubProvider : public IProvider {
public:
    TStubProvider() { Desc.Name = "MySQL"; }
    const TProviderInfo& Info() const override { return Desc; }
    std::unique_ptr<IProviderConnection> CreateConnection() override {
        throw EDatabaseError("Provider MySQL is not available yet");
    }

private:
    TProviderInfo Desc;
};
}  // namespace

std::unique_ptr<IProvider> CreateMysqlProvider() { return std::make_unique<TStubProvider>(); }
}  // namespace quorlix
