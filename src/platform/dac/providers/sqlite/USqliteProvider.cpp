#include "platform/dac/providers/sqlite/USqliteProvider.h"

#include "platform/dac/UDBError.h"

namespace quorlix {
namespace {
class TStubProvider : public IProvider {
public:
    TStubProvider() { Desc.Name = "SQLite"; }
    const TProviderInfo& Info() const override { return Desc; }
    std::unique_ptr<IProviderConnection> CreateConnection() override {
        throw EDatabaseError("Provider SQLite is not available yet");
    }

private:
    TProviderInfo Desc;
};
}  // namespace

std::unique_ptr<IProvider> CreateSqliteProvider() { return std::make_unique<TStubProvider>(); }
}  // namespace quorlix
