// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "loader/app/setup_check.h"

namespace loader {

// The set-up check's questions answered by the running system: the process's credentials,
// the group database, the device nodes, /proc and the dynamic loader.
class SystemSetupProbe : public SetupProbe {
public:
    bool IsRoot() override;
    std::string UserName() override;
    std::vector<std::string> ProcessGroups() override;
    std::vector<std::string> GroupMembers(const std::string& group) override;
    std::string OwnerGroup(const std::string& path) override;
    int OpenError(const std::string& path, bool serial) override;
    int AccessError(const std::string& path) override;
    bool Exists(const std::string& path) override;
    bool ProcessRunning(const std::string& name) override;
    bool LibraryLoads(const std::string& name) override;
};

}  // namespace loader
