// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace layers {

// The shared libraries an ELF program names as needed (its DT_NEEDED entries); empty when
// the file is no 64-bit ELF file.
std::vector<std::string> NeededLibraries(const std::filesystem::path& program);

// The functions and objects an ELF program defines, demangled, from its symbol table: the
// code that was linked into it from static libraries shows here. Empty when the file is no
// 64-bit ELF file or has no symbol table (a stripped program).
std::vector<std::string> DefinedSymbols(const std::filesystem::path& program);

// The first of symbols that names something of scope ("loader", "testsupport::SimProgram"),
// as a function, an object or a template argument; empty when none does.
std::string FirstSymbolOf(const std::vector<std::string>& symbols, const std::string& scope);

}  // namespace layers
