#include "platform/dac/UDBKind.h"

namespace quorlix {

std::optional<TDBKind> FindDBKind(std::string_view typeName) {
    for (const TDBKindInfo& info : kDBKinds)
        if (typeName == info.TypeName) return info.Kind;
    return std::nullopt;
}

std::array<TDBKind, kDBKindCount> AllDBKinds() {
    std::array<TDBKind, kDBKindCount> kinds{};
    for (size_t i = 0; i < kDBKindCount; ++i) kinds[i] = kDBKinds[i].Kind;
    return kinds;
}

}  // namespace quorlix
