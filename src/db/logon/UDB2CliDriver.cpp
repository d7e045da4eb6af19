#include "db/logon/UDB2CliDriver.h"

#include "app/UAppConfig.h"
#include "app/USystemUtils.h"
#include "db/logon/UOracleClient.h"
#include "platform/dac/providers/db2/UDB2Provider.h"

namespace quorlix {

std::string GetCLIDriverFolder() { return ReadAppConfig("CLIDriverFolder"); }

void SetCLIDriverFolder(const std::string& folder) { WriteAppConfig("CLIDriverFolder", folder); }

void AddCLIDriverFolderToPath() {
    const std::string folder = GetCLIDriverFolder();
    if (folder.empty()) return;
    // This process's own loader does not look at a changed library path, so the provider is told
    // the folder directly.
    SetDB2CliDriverFolder(folder);
    AddFolderToPathEnv(JoinPath(folder, "lib"));
}

}  // namespace quorlix
