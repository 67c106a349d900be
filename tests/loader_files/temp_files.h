/*
 * Gives each instance its own empty directory under the system temp path, named from the process
 * id and a per-process running count so separate instances get separate names, and deletes it with
 * everything inside on destruction. Write stores raw bytes in a named file there and returns its
 * path.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace loader::test {

// A fresh folder per test for the device files it writes; removed afterwards.
class TempFiles {
public:
    TempFiles() {
        static int serial = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("loader_files_test_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::create_directories(dir_);
    }
    ~TempFiles() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempFiles(const TempFiles&) = delete;
    TempFiles& operator=(const TempFiles&) = delete;

    std::string Write(const std::string& name, const std::string& bytes) const {
        std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Dir() const { return dir_.string(); }

private:
    std::filesystem::path dir_;
};

}  // namespace loader::test
