#include "loader/app/loader_commands.h"

namespace loader {

void LoaderCommands::TimerAboutTimer() {
    view_.ShowSplash();
}

void LoaderCommands::TimerStartupTimer() {
    DetectDevice();
    view_.CloseSplash();
    if (state_.CommandLineArgs == 1 && state_.FileReadOk && state_.DeviceConnection != 0 &&
        state_.Files.fileType >= kFileHex && state_.Files.fileType <= kFileScn) {
        view_.StartTimer(StartupTimer::AutoDownload, 500);
        view_.LogProgress("\r\nStarting download. Please wait.");
    }
}

std::optional<int> LoaderCommands::TimerAutoDownloadTimer() {
    if (autoDownloadDone_) {
        return std::nullopt;
    }
    autoDownloadDone_ = true;
    state_.AutoDownload = true;
    return btnDownloadClick();
}

}  // namespace loader
