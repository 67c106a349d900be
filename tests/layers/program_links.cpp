// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_links.h"

#include <cxxabi.h>
#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

namespace layers {

namespace fs = std::filesystem;

namespace {

// An ELF file's header and section headers, read once; every read is checked against the
// file's length.
class ElfFile {
public:
    // Valid only when the header reads whole, starts with the ELF magic and declares the 64-bit
    // class; only then are the e_shnum section headers read from e_shoff in one block, and a short
    // read there clears valid again.
    explicit ElfFile(const fs::path& path) : in_(path, std::ios::binary) {
        valid_ = Read(0, &header_, sizeof header_) &&
                 std::memcmp(header_.e_ident, ELFMAG, SELFMAG) == 0 &&
                 header_.e_ident[EI_CLASS] == ELFCLASS64;
        if (valid_) {
            sections_.resize(header_.e_shnum);
            valid_ = Read(header_.e_shoff, sections_.data(), sections_.size() * sizeof(Elf64_Shdr));
        }
    }
    bool Valid() const { return valid_; }
    const std::vector<Elf64_Shdr>& Sections() const { return sections_; }

    // The entries of section as records of type T, and the string table it links to.
    template <typename T>
    bool Table(const Elf64_Shdr& section, std::vector<T>& entries, std::string& strings) {
        // sh_link indexes the section holding the table's strings; an index past the section list
        // would read outside it, so the table is refused.
        if (section.sh_link >= sections_.size()) {
            return false;
        }
        // Integer division drops trailing bytes that do not fill a whole record.
        entries.resize(section.sh_size / sizeof(T));
        strings.assign(sections_[section.sh_link].sh_size, '\0');
        return Read(section.sh_offset, entries.data(), entries.size() * sizeof(T)) &&
               Read(sections_[section.sh_link].sh_offset, strings.data(), strings.size());
    }

private:
    // Reads count bytes at offset into out; false when the file is shorter.
    bool Read(uint64_t offset, void* out, uint64_t count) {
        in_.seekg(static_cast<std::streamoff>(offset));
        // A short read leaves the stream failed and it converts to false; seekg does not clear
        // failbit, so every later read on this object fails as well.
        return static_cast<bool>(
            in_.read(static_cast<char*>(out), static_cast<std::streamsize>(count)));
    }

    std::ifstream in_;
    Elf64_Ehdr header_{};
    std::vector<Elf64_Shdr> sections_;
    bool valid_ = false;
};

// Letters, digits and underscore, the characters that continue a C++ identifier; FirstSymbolOf
// uses them to tell a whole name from part of a longer one.
bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

namespace {

// Calls visit(entry, strings) for every entry of the program's tables of sectionType.
template <typename Entry, typename Visit>
void ForEachEntry(const fs::path& program, uint32_t sectionType, Visit visit) {
    ElfFile elf(program);
    if (!elf.Valid()) {
        return;
    }
    for (const Elf64_Shdr& section : elf.Sections()) {
        std::vector<Entry> entries;
        std::string strings;
        // A program may hold several sections of the type; each is read with its own string table,
        // and one that fails to read is skipped, not the whole file.
        if (section.sh_type == sectionType && elf.Table(section, entries, strings)) {
            for (const Entry& entry : entries) {
                visit(entry, strings);
            }
        }
    }
}

}  // namespace

std::vector<std::string> NeededLibraries(const fs::path& program) {
    std::vector<std::string> needed;
    ForEachEntry<Elf64_Dyn>(program, SHT_DYNAMIC,
                            [&needed](const Elf64_Dyn& entry, const std::string& strings) {
                                // d_val is an offset into the string table; offsets outside it are
                                // skipped, and c_str() supplies a terminating NUL even for a name
                                // at the buffer's end.
                                if (entry.d_tag == DT_NEEDED && entry.d_un.d_val < strings.size()) {
                                    needed.emplace_back(strings.c_str() + entry.d_un.d_val);
                                }
                            });
    return needed;
}

std::vector<std::string> DefinedSymbols(const fs::path& program) {
    std::vector<std::string> symbols;
    ForEachEntry<Elf64_Sym>(
        program, SHT_SYMTAB, [&symbols](const Elf64_Sym& entry, const std::string& strings) {
            const int type = ELF64_ST_TYPE(entry.st_info);
            if (entry.st_shndx == SHN_UNDEF || (type != STT_FUNC && type != STT_OBJECT) ||
                entry.st_name >= strings.size()) {
                return;
            }
            const char* name = strings.c_str() + entry.st_name;
            int status = 0;
            // The demangler returns a malloc'd buffer owned by the caller, hence free; a nonzero
            // status (a plain C name such as main) keeps the name as written.
            std::unique_ptr<char, decltype(&std::free)> demangled(
                abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
            symbols.emplace_back(status == 0 && demangled ? demangled.get() : name);
        });
    return symbols;
}

// Symbols are tried in order; a hit is scope with no identifier character just before or after, so
// "loader" matches "loader::Run()" and "f<loader::X>" but not "myloader::Run". Searching resumes
// at at + 1, so a whole-name hit after a partial one is still found.
std::string FirstSymbolOf(const std::vector<std::string>& symbols, const std::string& scope) {
    for (const std::string& symbol : symbols) {
        for (size_t at = symbol.find(scope); at != std::string::npos;
             at = symbol.find(scope, at + 1)) {
            const bool starts = at == 0 || !IsNameCharacter(symbol[at - 1]);
            const size_t after = at + scope.size();
            const bool ends = after == symbol.size() || !IsNameCharacter(symbol[after]);
            if (starts && ends) {
                return symbol;
            }
        }
    }
    return "";
}

}  // namespace layers
