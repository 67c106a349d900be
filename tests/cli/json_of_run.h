// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/base/child_process.h"

namespace clitest {

// The JSON a run printed on standard output; a test failure, and null, when it printed none.
inline nlohmann::json Json(const testsupport::ProgramRun& run) {
    try {
        return nlohmann::json::parse(run.out);
    } catch (const nlohmann::json::exception&) {
        ADD_FAILURE() << "no JSON: " << run.out << run.err;
        return {};
    }
}

// Each line of a JSON-lines file (a --log file, history.jsonl), parsed.
inline std::vector<nlohmann::json> JsonLines(const std::filesystem::path& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

}  // namespace clitest
