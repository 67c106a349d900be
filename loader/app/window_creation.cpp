/*
 * Runs the main window's start-up and two of its buttons for LoaderCommands. FormCreate resets the
 * held file state and records the data folder and argument count. When exactly one argument is
 * given, it opens that argument as a device file, then starts the About and Startup timers.
 * btnClearClick empties the log and the progress bar, and Button1Click compares the user images
 * read from a .hex and a .ckd file.
 */
#include "loader/app/loader_commands.h"

namespace loader {

bool LoaderCommands::FormCreate(const std::string& dataFolder,
                                const std::vector<std::string>& args) {
    state_.FileReadOk = false;
    state_.Files.fileType = kFileNone;
    state_.DataFolder = dataFolder;
    state_.CommandLineArgs = static_cast<int>(args.size());
    view_.LogProgress("Path=" + state_.DataFolder + "\r\n\r\n");

    // Zero or several arguments open nothing; only a lone argument is taken as a file path.
    if (args.size() == 1) {
        const std::string& path = args.front();
        view_.LogProgress("Open data file (from command line):");
        view_.SetBoxText(Box::FileName, path);
        // An unrecognised extension still goes through OpenFile, but the read counts as failed,
        // the file labels turn red, and the method returns before either timer starts.
        if (DeviceFileTypeOfPath(path) == kFileNone) {
            OpenFile(path, OpenOrigin::kCommandLine);
            state_.FileReadOk = false;
            SetFileLabels(LabelColor::Red);
            return false;
        }
        state_.FileReadOk = OpenFile(path, OpenOrigin::kCommandLine);
    }
    view_.StartTimer(StartupTimer::About, 250);
    view_.StartTimer(StartupTimer::Startup, 1000);
    return true;
}

void LoaderCommands::btnClearClick() {
    view_.ClearLog();
    view_.SetProgressPosition(0);
}

// Diagnostic: compares the image of the .hex file with the one converted from the .ckd.
void LoaderCommands::Button1Click() {
    const UserImage& hex = state_.Files.hexImage;
    const UserImage& ckd = state_.Files.ckdImage;
    // Lengths are compared first, so the byte loop only walks indexes that both images hold.
    if (hex.length != ckd.length) {
        prompter_.Notice("File DEBUG", "File lengths do not match!", common::MessageIcon::Warning);
        return;
    }
    for (int i = 0; i < hex.length; ++i) {
        if (hex.data[i] != ckd.data[i]) {
            prompter_.Notice("File DEBUG", "File data does not match!",
                             common::MessageIcon::Warning);
        }
    }
}

}  // namespace loader
