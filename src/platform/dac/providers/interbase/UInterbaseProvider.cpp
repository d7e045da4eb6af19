#include "platform/dac/providers/interbase/UInterbaseProvider.h"

#include "platform/dac/UDBError.h"

namespace quorlix {
namespace {
class TStubProvider : public IProvider {
public:
    TStubProvider() { Desc.Name = "InterBase"; }
    const TProviderInfo& Info() const override { return Desc; }
    std::unique_ptr<IProviderConnection> CreateConnection() override {
        throw EDatabaseError("Provider InterBase is not available yet");
    }

private:
    TProviderInfo Desc;
};
}  // namespace

std::unique_ptr<IProvider> CreateInterbaseProvider() { return std::make_unique<TStubProvider>(); }
}  // namespace quorlix
