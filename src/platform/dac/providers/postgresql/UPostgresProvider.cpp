#include "platform/dac/providers/postgresql/UPostgresProvider.h"

#include "platform/dac/UDBError.h"

namespace quorlix {
namespace {
class TStubProvider : public IProvider {
public:
    TStubProvider() { Desc.Name = "PostgreSQL"; }
    const TProviderInfo& Info() const override { return Desc; }
    std::unique_ptr<IProviderConnection> CreateConnection() override {
        throw EDatabaseError("Provider PostgreSQL is not available yet");
    }

private:
    TProviderInfo Desc;
};
}  // namespace

std::unique_ptr<IProvider> CreatePostgresProvider(const std::string& name) { return std::make_unique<TStubProvider>(); }
}  // namespace quorlix
