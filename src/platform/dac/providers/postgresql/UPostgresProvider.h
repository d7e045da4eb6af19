#pragma once
// The "PostgreSQL" provider (also serving "Redshift") over libpq, loaded at run time.
#include <memory>
#include <string>

#include "platform/dac/UUniProvider.h"

namespace quorlix {
// name: the provider name the provider reports ("PostgreSQL" or "Redshift").
std::unique_ptr<IProvider> CreatePostgresProvider(const std::string& name);
}
