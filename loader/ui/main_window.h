#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loader/app/loader_commands.h"
#include "loader/app/loader_state.h"
#include "loader/app/loader_view.h"

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class QFrame;
class QGridLayout;

namespace loader {

class TfrmAbout;
class TfrmPortParams;

// The loader's main window: the tool bar, the "Target" panel and the progress log. It shows
// what the commands report and hands every click and timer to them.
class TfrmMain : public QMainWindow, public LoaderView {
    Q_OBJECT

public:
    using FileChooser = std::function<std::optional<std::string>(const std::string& folder)>;

    TfrmMain(common::Prompter& prompter, LoaderDevices devices, QWidget* parent = nullptr);
    ~TfrmMain() override;

    void SetAboutWindow(TfrmAbout* about) { about_ = about; }
    void SetPortParams(TfrmPortParams* params) { portParams_ = params; }
    // Replaces the open dialog (tests).
    void SetFileChooser(FileChooser chooser) { fileChooser_ = std::move(chooser); }

    // Window creation: caption, status panel arrangement, the first log line and the
    // command-line file; starts the start-up timers unless the file's type is unknown.
    void FormCreate(const std::string& dataFolder, const std::vector<std::string>& args);

    LoaderCommands& Commands() { return commands_; }
    LoaderState& State() { return state_; }

    // LoaderView
    void LogProgress(const std::string& text) override;
    void ClearLog() override;
    void SetBoxText(Box box, const std::string& text) override;
    void SetLabelColor(Label label, LabelColor color) override;
    void SetButtonEnabled(ToolButton button, bool enabled) override;
    void SetProgressMaximum(int maximum) override;
    int ProgressMaximum() const override;
    void SetProgressEnabled(bool enabled) override;
    void SetProgressPosition(int position) override;
    void SetBusy(bool busy) override;
    void Repaint() override;
    void CloseMain() override;
    std::optional<std::string> ChooseDeviceFile(const std::string& initialFolder) override;
    bool ShowPortSettings() override;
    void ShowSplash() override;
    void CloseSplash() override;
    void StartTimer(StartupTimer timer, int intervalMs) override;

private:
    void BuildToolBar();
    QWidget* BuildTargetBox();
    QWidget* BuildProgressBox();
    QToolButton* AddToolButton(const char* name, const QString& caption, const QString& hint,
                               bool showHint, int icon);
    QLineEdit* MakeEdit(const char* name, bool skyBlue);
    QLabel* MakeLabel(const char* name, const QString& text);
    void PlaceStatusRow(int row, QLabel* leftLabel, Box leftBox, QLabel* rightLabel, Box rightBox);
    void ArrangeStatusPanel();

    LoaderState state_;
    LoaderCommands commands_;
    QPointer<TfrmAbout> about_;
    TfrmPortParams* portParams_ = nullptr;
    FileChooser fileChooser_;
    int busyDepth_ = 0;

    std::map<Box, QLineEdit*> boxes_;
    std::map<Label, QLabel*> labels_;
    std::map<ToolButton, QToolButton*> buttons_;
    std::map<StartupTimer, QTimer*> timers_;

    QMenu* PopupMenu1 = nullptr;
    QAction* mnuPortSettings = nullptr;
    QAction* mnuPingBrontel = nullptr;
    QFrame* Bevel1 = nullptr;
    QGridLayout* bevelLayout_ = nullptr;
    QLabel* lblFamily = nullptr;
    QLabel* lblBootloader = nullptr;
    QLabel* lblUserMemory = nullptr;
    QLabel* lblRomMemory = nullptr;
    QPlainTextEdit* memoProgress = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* Button1 = nullptr;
};

}  // namespace loader
