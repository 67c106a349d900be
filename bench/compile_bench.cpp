// SPDX-License-Identifier: GPL-3.0-or-later
// kavlo-cli compile of a full definition: 24 keys, both levels filled to the 100-byte budget.
// Reports the in-process compile (load, save back, export) and the whole command, and the
// command's ratio to the floor of starting the program at all (kavlo-cli --help).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "editor/app/compile_definition.h"
#include "editor/files/definition_file.h"
#include "editor/model/keypad_model.h"

// Benchmarks compiling one full definition three ways with Google Benchmark: in process through
// CompileDefinition, as a whole kavlo-cli compile command, and as kavlo-cli --help alone, the cost
// of only starting the program. Folder writes the definition once, on first use, into a temporary
// folder named after the process id, and every benchmark reads it from there. Run spawns a command
// with its output thrown away and waits for it. main removes the folder, with all that the runs
// wrote into it, after the benchmarks.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A function-local static, so the definition is built and saved once however many benchmarks ask
// for it, and only when the first one does.
const fs::path& Folder() {
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("compile_bench_" + std::to_string(getpid()));
        fs::create_directories(f);
        editor::TKeypadClass model;
        // 24 keys times 2 levels times 100 bytes: every byte a capital letter that moves with key
        // and position, e.g. key 1, byte 25 gives 'A' + (1 + 25) % 26, which is 'A'.
        for (int key = 0; key < 24; ++key) {
            model.SetKey(static_cast<uint8_t>(key));
            for (int level = 0; level < 2; ++level) {
                model.SetLevel(static_cast<uint8_t>(level));
                int32_t position = 0;
                for (int i = 0; i < 100; ++i) {
                    model.InsertByte(position, 'A' + (key + i) % 26);
                }
            }
        }
        // Saved with the editor's own save, so every benchmark compiles the same file as the
        // editor would write it.
        editor::SaveDefinitionFile(model, (f / "full.ckd").string());
        return f;
    }();
    return folder;
}

// Returns the raw waitpid status, so 0 only for a child that exited with status 0; when the spawn
// fails the status stays -1, which the callers take as failure.
int Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) {
        // The pointers point into args, which lives until Run returns, so argv stays valid for the
        // spawn.
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and error go to /dev/null so the command's printing does not mix into the
    // benchmark's report; the writing itself is still timed.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int status = -1;
    // posix_spawn takes argv[0] as the file to run and does not search PATH, so KAVLO_CLI must
    // name the program's file.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

void BM_CompileInProcess(benchmark::State& state) {
    // Built once outside the timed loop; each iteration loads full.ckd and writes full.hex and
    // again.ckd, over what the previous iteration wrote.
    editor::CompileRequest request{(Folder() / "full.ckd").string(),
                                   (Folder() / "full.hex").string(),
                                   (Folder() / "again.ckd").string()};
    for (auto _ : state) {
        editor::CompileOutcome outcome = editor::CompileDefinition(request);
        if (outcome.status != editor::CompileOutcome::kOk) {
            state.SkipWithError(outcome.message.c_str());
        }
        // Uses the compiled length so that the call's result counts as used.
        benchmark::DoNotOptimize(outcome.length);
    }
}
BENCHMARK(BM_CompileInProcess)->Unit(benchmark::kMillisecond);

void BM_CompileCommand(benchmark::State& state) {
    for (auto _ : state) {
        // No -o: the command writes its .hex beside full.ckd under its default name.
        if (Run({KAVLO_CLI, "compile", (Folder() / "full.ckd").string()}) != 0) {
            state.SkipWithError("kavlo-cli compile failed");
        }
    }
}
BENCHMARK(BM_CompileCommand)->Unit(benchmark::kMillisecond);

// The floor: the same program started and ended without work.
void BM_CommandStartOnly(benchmark::State& state) {
    for (auto _ : state) {
        // The status is not checked: only the program's start and end are timed here.
        Run({KAVLO_CLI, "--help"});
    }
}
BENCHMARK(BM_CommandStartOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Folder() builds the folder here if no benchmark ran; either way it is removed with every
    // file in it.
    fs::remove_all(Folder());
    return 0;
}
