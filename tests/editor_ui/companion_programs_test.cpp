// SPDX-License-Identifier: GPL-3.0-or-later
// The port panel and the commands that start other programs or open documents.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "editor/ui/about_dialog.h"
#include "editor/ui/program_version.h"
#include "editor_ui_fixture.h"

namespace editor::test {

namespace {

// Writes Kavlo.ini in the data folder: the section header with CRLF line ends, followed by the
// given key lines.
void WriteKavloIni(EditorFixture& f, const QByteArray& keys) {
    f.WriteFile(f.DataFolder() + "Kavlo.ini", "[Com Port Configuration]\r\n" + keys);
}

// Saves a one-entry definition at name, so Download has a file to hand on.
void SaveSomething(EditorFixture& f, TfrmMain& w, const QString& name) {
    // One entry gives the save something to write. The queued dialog answer supplies the file
    // name, and QVERIFY returns from this helper only.
    w.AddByte('a');
    f.dialogs.Push(f.Path(name));
    QVERIFY(w.ToolBtnSaveClick());
}

// Builds the expected not-found text for a key test program. Callers pass the lower-case name.
QString TestMissing(const char* program) {
    return QString(
               "Could not find the key test program \"%1\".  Make sure it is located in "
               "the same directory as this application.")
        .arg(program);
}

}  // namespace

class CompanionProgramsTest : public QObject {
    Q_OBJECT
private slots:
    void portPanelShowsKavloIni() {
        EditorFixture f;
        auto w = f.MakeWindow();
        QCOMPARE(w->panelPort->text(), QString("Port: <not set>"));
        // Pure red reads at only 4:1 on the white; the classic colours keep it.
        QCOMPARE(w->panelPort->palette().color(QPalette::WindowText), QColor(200, 0, 0));
        w->mnuClassicColours->trigger();
        QCOMPARE(w->panelPort->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        // A second window built by the same fixture shows the choice checked, so it is kept
        // between windows.
        QVERIFY2(f.MakeWindow()->mnuClassicColours->isChecked(), "kept for the next start");
        w->mnuClassicColours->trigger();
        QVERIFY(!f.MakeWindow()->mnuClassicColours->isChecked());
        QCOMPARE(w->panelPort->toolTip(), QString("Click \"Set Port\" to set the keypad COM port"));
        // The panel is reread on New. ComType v shows as CDC, and u or U as USB.
        WriteKavloIni(f, "ComPort=3\r\nComType=v\r\n");
        w->ToolBtnNewClick();
        QCOMPARE(w->panelPort->text(), QString("Port: COM3 (CDC)"));
        QCOMPARE(w->panelPort->palette().color(QPalette::WindowText), QColor(0, 128, 0));
        // After an Open, a negative port leaves the panel showing the last valid port.
        WriteKavloIni(f, "ComPort=-1\r\n");
        w->ToolBtnOpenClick();
        QCOMPARE(w->panelPort->text(), QString("Port: COM3 (CDC)"));
    }

    // The loader or the port setter changed the port while the editor was open: the panel
    // shows it as soon as the user comes back to the editor.
    void portPanelFollowsKavloIniWhenTheWindowIsActivated() {
        EditorFixture f;
        auto w = f.MakeWindow();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        WriteKavloIni(f, "ComPort=7\r\nComType=U\r\n");
        // Writing the file while another window is active does not change the panel. Only the
        // later activation does.
        QCOMPARE(w->panelPort->text(), QString("Port: <not set>"));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QCOMPARE(w->panelPort->text(), QString("Port: COM7 (USB)"));
    }

    void downloadNeedsASavedDefinition() {
        EditorFixture f;
        auto w = f.MakeWindow();
        f.AddStubProgram("Kavlo");
        // With nothing saved, Download gives an error and starts nothing.
        w->ToolBtnDownloadClick();
        SaveSomething(f, *w, "k.ckd");
        w->AddByte('b');
        // The scripted prompter has no queued answer, which acts as Cancel: the change stays
        // pending and no args file appears.
        w->ToolBtnDownloadClick();  // asked to save first; Cancel
        const QString question =
            "You must save your file before downloading it to the keypad.\n\nSave it now and "
            "download it?";
        QCOMPARE(Messages(f.prompter),
                 (QStringList{"Please open a Keypad .CKD file before attempting to download.",
                              question}));
        QCOMPARE(f.prompter.Records()[0].icon, common::MessageIcon::kError);
        QCOMPARE(f.prompter.Records()[1].kind, testsupport::ScriptedPrompter::Record::kQuestion);
        QVERIFY(w->IsChangesPending());
        QVERIFY(!QFile::exists(f.ProgramFolder() + "/kavlo.args"));

        // OK: saved, then downloaded.
        f.prompter.Push(common::Answer::kOk);
        // With OK the definition is saved first. The loader then gets "1" and the .hex path beside
        // the .ckd.
        w->ToolBtnDownloadClick();
        QVERIFY(!w->IsChangesPending());
        QCOMPARE(f.StubArguments("Kavlo"), (QStringList{"1", f.Path("k.hex")}));
    }

    void downloadHandsThePathToTheLoaderAsOneArgument() {
        EditorFixture f;
        auto w = f.MakeWindow();
        // The spaces, semicolon, dollar sign, backquotes and quotes in the name must reach the
        // loader unchanged as one argument.
        const QString name = "my defs; $HOME `x` \"q\".ckd";
        SaveSomething(f, *w, name);
        // The first Download has no loader to run and gives the only message. The second runs the
        // stub without further prompts.
        w->ToolBtnDownloadClick();
        QCOMPARE(Messages(f.prompter),
                 QStringList{"Could not find \"kavlo\" loader program.  Make sure it is located in "
                             "the same directory as this application."});
        f.AddStubProgram("Kavlo");
        w->ToolBtnDownloadClick();
        QCOMPARE(f.StubArguments("Kavlo"),
                 (QStringList{"1", f.Path("my defs; $HOME `x` \"q\".hex")}));
        QCOMPARE(f.prompter.Records().size(), size_t{1});
    }

    // opMode 48 runs Tapcheck and the other modes run Pyx. The leading argument depends on whether
    // a definition is saved and a positive port is set. Tapcheck ignores the port, as in the first
    // case, where ComPort=4 still gives "0".
    void testStartsTheKeyTestProgramForTheMode() {
        const struct {
            const char* name;
            int opMode;
            QByteArray ini;  // empty: no Kavlo.ini
            const char* program;
            QStringList arguments;
        } cases[] = {
            {"USB keyboard mode", 48, "ComPort=4\r\n", "Tapcheck", {"0"}},
            {"keyboard mode, a saved definition",
             48,
             {},
             "Tapcheck",
             {"2", "--definition", "k.ckd"}},
            {"serial mode, a saved definition",
             0,
             "ComPort=2\r\n",
             "Pyx",
             {"3", "2", "--definition", "k.ckd"}},
            {"serial mode with a port", 0, "ComPort=4\r\n", "Pyx", {"1", "4"}},
            {"serial mode, no port file", 32, {}, "Pyx", {"0"}},
            {"serial mode, port 0", 0, "ComPort=0\r\n", "Pyx", {"0"}},
        };
        for (const auto& c : cases) {
            EditorFixture f;
            f.AddStubProgram("Tapcheck");
            f.AddStubProgram("Pyx");
            if (!c.ini.isEmpty()) {
                WriteKavloIni(f, c.ini);
            }
            auto w = f.MakeWindow();
            QStringList expected = c.arguments;
            // The placeholder "k.ckd" is replaced by the full path once the definition has been
            // saved.
            if (expected.contains("k.ckd")) {
                SaveSomething(f, *w, "k.ckd");  // the saved file goes to the tester
                expected.last() = f.Path("k.ckd");
            }
            w->Model().SetOpMode(static_cast<uint8_t>(c.opMode));
            w->ToolButtonTestClick();
            QVERIFY2(f.StubArguments(c.program) == expected, c.name);
            QVERIFY2(f.prompter.Records().empty(), c.name);
        }
        // Error paths: a missing Pyx, a missing Tapcheck, and a negative port, which is reported
        // with its value and starts nothing.
        EditorFixture f;
        auto w = f.MakeWindow();
        w->ToolButtonTestClick();  // no Pyx
        w->Model().SetOpMode(48);
        w->ToolButtonTestClick();  // no Tapcheck
        f.AddStubProgram("Pyx");
        WriteKavloIni(f, "ComPort=-3\r\n");
        w->Model().SetOpMode(0);
        w->ToolButtonTestClick();  // a negative port starts nothing
        QCOMPARE(Messages(f.prompter),
                 (QStringList{TestMissing("pyx"), TestMissing("tapcheck"),
                              "The keypad port in Kavlo.ini is not valid (ComPort=-3).  Use "
                              "\"Set Port\" to choose it."}));
    }

    void setPortWaitsForTheProgramThenRefreshesThePanel() {
        EditorFixture f;
        auto w = f.MakeWindow();
        w->ToolBtnSetPortClick();
        QCOMPARE(Messages(f.prompter),
                 QStringList{"Could not find \"chanfix\".  Make sure it is located in the same "
                             "directory as this application."});
        QCOMPARE(w->panelPort->text(), QString("Port: <not set>"));
        // The stub sleeps a second before writing Kavlo.ini, so the panel shows COM5 only if the
        // editor waits for the program to end before rereading the file.
        f.AddStubProgram("Chanfix",
                         QString("sleep 1; printf '[Com Port Configuration]\\r\\nComPort=5\\r\\n"
                                 "ComType=u\\r\\n' > '%1Kavlo.ini'")
                             .arg(f.DataFolder()));
        w->ToolBtnSetPortClick();
        QCOMPARE(f.StubArguments("Chanfix"), QStringList{"0"});
        QCOMPARE(w->panelPort->text(), QString("Port: COM5 (USB)"));
        // The only message is the not-found one from the first attempt.
        QCOMPARE(f.prompter.Records().size(), size_t{1});
    }

    void helpDocumentsAndKeyLabels() {
        EditorFixture f;
        auto w = f.MakeWindow();
        // No help folder exists yet, so both commands report a missing file.
        w->GettingStartedClick();
        w->UserManualClick();
        QDir(f.ProgramFolder()).mkpath("Help");
        f.WriteFile(f.ProgramFolder() + "/Help/Getting Started.pdf", "%PDF");
        w->GettingStartedClick();
        // Installed: the share folder beside the program's folder.
        QDir(f.ProgramFolder()).mkpath("../share/brontel/Help");
        const QString shared = QDir::cleanPath(f.ProgramFolder() + "/../share/brontel/Help");
        f.WriteFile(shared + "/Padwright317.pdf", "%PDF");
        w->UserManualClick();
        QCOMPARE(f.launcher.documents,
                 (std::vector<QString>{f.ProgramFolder() + "/Help/Getting Started.pdf",
                                       f.ProgramFolder() + "/Help/Padwright317.pdf",
                                       f.ProgramFolder() + "/Help/Getting Started.pdf",
                                       shared + "/Padwright317.pdf"}));
        // No viewer: the message names the file instead of claiming it is missing.
        f.launcher.viewer = false;
        // With no viewer, the message gives the full path of the file that was found.
        w->UserManualClick();

        // No dialog answer is queued, so the dialog counts as cancelled and nothing is opened.
        w->ToolButtonKeyLabelsClick();  // cancelled: nothing
        f.dialogs.Push(f.Path("gone.bmp"));
        w->ToolButtonKeyLabelsClick();
        const FileDialogSetup& setup = f.dialogs.opened.back();
        // The dialog opens in the data folder's Keycap_Labels folder. The filter is written as
        // description|pattern pairs.
        QCOMPARE(setup.directory, f.DataFolder() + "Keycap_Labels/");
        QCOMPARE(setup.filter,
                 QString("Keycap Labels (*.pdf)|*.pdf|Keycap Documents (*.doc)|*.doc|Keycap "
                         "Templates (*.bmp)|*.bmp|All Files (*.*)|*.*"));
        QCOMPARE(Messages(f.prompter),
                 (QStringList{"Could not find \"Getting Started.pdf\" help file.",
                              "Could not find \"Padwright317.pdf\" help file.",
                              "No program to show this document was found.  Install a PDF "
                              "viewer, or open the file yourself:\n" +
                                  shared + "/Padwright317.pdf",
                              "Could not find \"Create Keycaps.doc\" file."}));
        QCOMPARE(f.launcher.documents.back(), f.Path("gone.bmp"));
    }

    void aboutShowsTheVersionAndLicenceOverTheWindow() {
        EditorFixture f;
        auto w = f.MakeWindow();
        w->show();
        QString version, notice;
        QPoint centre;
        // The single shot runs once the modal dialog's own event loop is going. It reads the
        // labels and geometry and then clicks OK, so AboutMenuItemClick returns.
        QTimer::singleShot(0, [&] {
            auto* about = qobject_cast<TfrmAbout*>(QApplication::activeModalWidget());
            if (about != nullptr) {
                version = about->lblVersion->text();
                notice = about->lblNotice->text();
                centre = about->geometry().center();
                about->btnOk->click();
            }
        });
        w->AboutMenuItemClick();
        QCOMPARE(version, "Version " + QString::fromStdString(GetOurVersion()));
        // The version text must not be the "Version NA" form.
        QVERIFY(version != "Version NA");
        QVERIFY2(notice.contains("GNU General Public License, version 3 or later"),
                 qPrintable(notice));
        // The dialog's centre must lie within 8 pixels (Manhattan distance) of the window's
        // centre.
        QVERIFY((centre - w->geometry().center()).manhattanLength() < 8);
    }
};

BRONTEL_QT_TEST(CompanionProgramsTest);

}  // namespace editor::test

#include "companion_programs_test.moc"
