#pragma once

#include <optional>
#include <string>

#include "common/progress_log.h"

namespace loader {

// The boxes of the main window's "Target" panel that the commands fill.
enum class Box {
    FileName,     // edFileName
    FileType,     // edFileType
    FilePort,     // edFilePort
    FilePort2,    // edFilePort2
    Brontel,      // edBrontel
    Firmware,     // edFirmware
    Brontel2,     // edBrontel2
    ModelNumber,  // edModelNumber
    Bootloader,   // edBootloader
    Nv,           // edNV
    Rom,          // edROM
};

// Labels whose font colour tells the user how a step went.
enum class Label { FileName, FileType, FilePort, Brontel };
enum class LabelColor { Default, Green, Red };

enum class ToolButton { Open, Download, Port, EraseRom, EraseNv, Exit };

enum class StartupTimer { About, Startup, AutoDownload };

// What the loader's commands need from a window: the main window implements it with Qt,
// kavlo-cli on a terminal, the tests with a recorder. LogProgress (the one progress channel)
// appends text, steps the bar while it is enabled and repaints at once.
class LoaderView : public common::ProgressLog {
public:
    virtual void ClearLog() = 0;

    virtual void SetBoxText(Box box, const std::string& text) = 0;
    virtual void SetLabelColor(Label label, LabelColor color) = 0;
    virtual void SetButtonEnabled(ToolButton button, bool enabled) = 0;

    virtual void SetProgressMaximum(int maximum) = 0;
    virtual int ProgressMaximum() const = 0;
    virtual void SetProgressEnabled(bool enabled) = 0;
    virtual void SetProgressPosition(int position) = 0;

    // The hourglass cursor around blocking device work.
    virtual void SetBusy(bool busy) = 0;
    // Paints the window now; the commands block the thread that would otherwise paint.
    virtual void Repaint() = 0;
    // Closes the main window, which ends the loader.
    virtual void CloseMain() = 0;

    // The open dialog; nothing when the user cancels.
    virtual std::optional<std::string> ChooseDeviceFile(const std::string& initialFolder) = 0;
    // The port settings dialog, modal; true when it closed with OK.
    virtual bool ShowPortSettings() = 0;

    virtual void ShowSplash() = 0;
    virtual void CloseSplash() = 0;
    // One-shot start-up timers; the window calls the matching handler when one fires.
    virtual void StartTimer(StartupTimer timer, int intervalMs) = 0;
};

}  // namespace loader
