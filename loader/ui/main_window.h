// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "loader/app/loader_commands.h"
#include "loader/app/loader_view.h"
#include "ui_common/toolbar_images.h"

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
class TfrmStation;

// The loader's main window: the tool bar, the "Target" panel and the progress log. It shows
// what the commands report, and each handler hands its click or timer to one command.
class TfrmMain : public QMainWindow, public WindowView {
    Q_OBJECT

public:
    TfrmMain(common::Prompter& prompter, LoaderDevices devices, LoaderPaths paths,
             QWidget* parent = nullptr);
    ~TfrmMain() override;

    void SetAboutWindow(TfrmAbout* about) { about_ = about; }
    // The splash is built when it is first shown: building it up front slows the start.
    void SetAboutMaker(std::function<TfrmAbout*()> make) { makeAbout_ = std::move(make); }
    void SetPortParams(TfrmPortParams* params) { portParams_ = params; }
    // The port dialog is built when it is first opened, for the same reason.
    void SetPortParamsMaker(std::function<TfrmPortParams*()> make) {
        makePortParams_ = std::move(make);
    }
    // Replaces the open dialog (tests).

    // Window creation: caption, status panel arrangement, the first log line and the
    // command-line file; starts the start-up timers unless the file's type is unknown.
    void FormCreate(const std::vector<std::string>& args);

    LoaderCommands& Commands() { return commands_; }
    // The production station on file (kavlo --station FILE, and the port menu's entry after
    // the open dialog): a window of its own over this one, sharing its commands and log.
    TfrmStation* OpenStation(const std::string& file);

    // WindowView
    void LogProgress(const std::string& text) override;
    void ShowProgress(const ProgressBar& bar) override;
    void ShowEstimate(int64_t expectedMs) override;
    void ClearLog() override;
    void ShowPanel(const TargetPanel& panel) override;

public slots:
    void btnOpenClick();
    void btnDownloadClick();
    void btnEraseRomClick();
    void btnEraseNvClick();
    void btnExitClick();
    void btnClearClick();
    void Button1Click();
    void mnuPingBrontelClick();
    void mnuPortSettingsClick();
    void mnuStationClick();
    void TimerAboutTimer();
    void TimerStartupTimer();
    void TimerAutoDownloadTimer();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildToolBar();
    QWidget* BuildTargetBox();
    QWidget* BuildProgressBox();
    QToolButton* AddToolButton(const char* name, const QString& caption, const QString& hint,
                               bool showHint, ui::ToolImage icon);
    QLineEdit* MakeEdit(const char* name, bool skyBlue);
    QLabel* MakeLabel(const char* name, const QString& text);
    QTimer* MakeTimer(const char* name, void (TfrmMain::*handler)());
    void PlaceStatusRow(int row, QLabel* leftLabel, Box leftBox, QLabel* rightLabel, Box rightBox);
    void ArrangeStatusPanel();
    void SetBusy(bool busy);
    std::optional<std::string> ChooseDeviceFile(const std::string& initialFolder);
    void Repaint();

    LoaderDevices devices_;
    LoaderCommands commands_;
    QPointer<TfrmStation> station_;
    QPointer<TfrmAbout> about_;
    std::function<TfrmAbout*()> makeAbout_;
    TfrmPortParams* portParams_ = nullptr;
    std::function<TfrmPortParams*()> makePortParams_;
    bool busy_ = false;
    int shownFill_ = -1;  // the progress bar's filled pixels as last shown
    // Shows text beside the bar, whole, at once (the thread may be busy with the device).
    void SetTimeText(const QString& text);

    std::array<QLineEdit*, kBoxCount> boxes_{};
    std::array<QLabel*, kLabelCount> labels_{};
    std::array<QToolButton*, kToolButtonCount> buttons_{};

    QMenu* PopupMenu1 = nullptr;
    QAction* mnuPortSettings = nullptr;
    QAction* mnuPingBrontel = nullptr;
    QAction* mnuStation = nullptr;
    QFrame* Bevel1 = nullptr;
    QGridLayout* bevelLayout_ = nullptr;
    QLabel* lblFamily = nullptr;
    QLabel* lblBootloader = nullptr;
    QLabel* lblUserMemory = nullptr;
    QLabel* lblRomMemory = nullptr;
    QPlainTextEdit* memoProgress = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* lblTime = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* Button1 = nullptr;
    QTimer* TimerAbout = nullptr;
    QTimer* TimerStartup = nullptr;
    QTimer* TimerAutoDownload = nullptr;
};

}  // namespace loader
