// SPDX-License-Identifier: GPL-3.0-or-later
// New, Open, Save, Save As, closing and the command line: the questions and the files.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "editor/model/macro_entry.h"
#include "editor/ui/keyboard_picker.h"
#include "editor/ui/macro_grid.h"
#include "editor_ui_fixture.h"
#include "tests/support/common_fakes/scripted_prompter.h"

namespace editor::test {

namespace {

using common::Answer;

// Key 1 Level 1: "A", delay 200 ms, LED on. Key 2 Level 2: "b", auto-repeat, named "Hi".
// Key 3 toggles the level, key 6 shifts it.
void BuildDefinition(TfrmMain& w) {
    // Key indices are zero-based: keypadButtons[1] is key 2, and the right-click indices 2 and 5
    // are keys 3 and 6. A fresh window has key 1 and level 1 selected, so the first entries go
    // there. The level tab is switched only after key 2 is chosen, so "b", auto-repeat and the
    // name all land on key 2, level 2.
    QTest::keyClick(w.Grid, 'A');
    w.picker->btnDelay->click();
    w.urnLEDOn2->trigger();
    w.keypadButtons[1]->click();
    w.TabControlLevel->setCurrentIndex(1);
    QTest::keyClick(w.Grid, 'b');
    w.chkboxAutoRepeat->click();
    QTest::keyClicks(w.EditName, "Hi");
    // Each key type change is the same three steps: right-click the keypad button, trigger the
    // menu action, then close popmenKeyType.
    w.KeypadButtonRightClick(2, {});
    w.ToggleKeyMenuItem->trigger();
    w.popmenKeyType->close();
    w.KeypadButtonRightClick(5, {});
    w.ShiftKeyMenuItem->trigger();
    w.popmenKeyType->close();
}

// Records whether the hourglass was showing when each message box came up.
class CursorCheckingPrompter : public testsupport::ScriptedPrompter {
public:
    // Notes the cursor state first and then hands on to the scripted prompter, so the message is
    // still recorded and answered as the script says.
    void Notice(const std::string& caption, const std::string& text,
                common::MessageIcon icon) override {
        // A non-null override cursor means the hourglass, or some other override, was still set
        // when the message came up.
        busy.push_back(QApplication::overrideCursor() != nullptr);
        ScriptedPrompter::Notice(caption, text, icon);
    }
    // One flag for each Notice call, in call order.
    std::vector<bool> busy;
};

// Formats each value as two uppercase hex digits in quotes, followed by CRLF. For example, 10
// becomes "0A" and 255 becomes "FF". A value above 255 would produce more than two digits.
QByteArray HexLines(const std::vector<int>& bytes) {
    QByteArray out;
    for (int b : bytes) {
        // The number is zero-padded to two digits before toUpper, so only the letter digits change
        // case.
        out += QString("\"%1\"\r\n").arg(b, 2, 16, QChar('0')).toUpper().toLatin1();
    }
    return out;
}

// Builds the expected download file: a 28-value header, then the records for keys 1 and 2 set up
// by BuildDefinition, then 22 records of eight values for keys 3 to 24. That is 28 + 15 + 10 + 176
// = 229 quoted lines.
QByteArray ExpectedHex() {
    std::vector<int> image = {0x40, 1,  25, 200, 100, 2, 128, 5, 128, 2, 255, 1, 0,    3,
                              8,    64, 0,  0,   0,   0, 0,   0, 0,   0, 0,   0, 0x00, 0x01};
    const std::vector<int> key0 = {0x40, 2,    0,    0,    1,    0, 7, 0x41,
                                   0x40, 0x01, 0x32, 0x40, 0x09, 0, 0};
    const std::vector<int> key1 = {0x40, 2, 1, 3, 0, 1, 0, 2, 0x62, 0};
    image.insert(image.end(), key0.begin(), key0.end());
    image.insert(image.end(), key1.begin(), key1.end());
    // k runs from 2 to 23, so 22 records, and each record carries k in its third and sixth place.
    for (int k = 2; k < 24; ++k) {
        image.insert(image.end(), {0x40, 2, k, 0, 0, k, 0, 0});
    }
    return HexLines(image);
}

}  // namespace

// Each slot makes its own EditorFixture, so files, queued dialog answers and prompter records
// never carry over from one test to the next.
class DocumentCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void saveWritesTheDefinitionAndItsDownloadFile() {
        EditorFixture f;
        auto w = f.MakeWindow();
        BuildDefinition(*w);
        // The settings file exists before the save, so the save has to update a file that is
        // already there rather than create one.
        f.WriteFile(f.DataFolder() + "Kavlo.ini", "[Com Port Configuration]\r\nComPort=2\r\n");
        const QString ckd = f.Path("defs.ckd");
        // Queues the file name that the next save dialog returns.
        f.dialogs.Push(ckd);
        QVERIFY(w->ToolBtnSaveClick());
        // The loader's settings in the data folder learn the download delay.
        QVERIFY(f.ReadFile(f.DataFolder() + "Kavlo.ini").contains("DownloadDelay=10\r\n"));

        // A new definition has no name yet: Save asks for one.
        QCOMPARE(f.dialogs.saved.size(), size_t{1});
        // The fixture keeps the setup the window handed to the dialog, so its title, filter,
        // suffix, file name and folder can be checked.
        const FileDialogSetup& setup = f.dialogs.saved[0];
        QCOMPARE(setup.title, QString("Save Redefinition File"));
        QCOMPARE(setup.filter, QString("Custom Keyboard Definition  Files|*.ckd"));
        QCOMPARE(setup.defaultSuffix, QString("ckd"));
        QCOMPARE(setup.fileName, QString("untitled.ckd"));
        QCOMPARE(setup.directory, f.DataFolder() + "Macro_Files/");

        // The download file takes the definition's name with a hex suffix: defs.ckd gives
        // defs.hex.
        QCOMPARE(f.ReadFile(f.Path("defs.hex")), ExpectedHex());
        const QByteArray text = f.ReadFile(ckd);
        // The INI text is checked in fragments. The Level_1_Codes literal is a single string split
        // over two source lines.
        QVERIFY(text.startsWith("[GLOBAL_PARAMETERS]\r\nMODEL_NUMBER=Padwright317\r\n"));
        QVERIFY(
            text.contains("[KEY0]\r\nKeyType=0\r\nL1_AutoRepeat=0\r\nLevel_1_Codes=41400132"
                          "4009\r\nLevel_1_Name=\r\n"));
        QVERIFY(text.contains("L2_AutoRepeat=1\r\nLevel_2_Codes=62\r\nLevel_2_Name=Hi\r\n"));
        QVERIFY(text.contains("[KEY2]\r\nKeyType=2\r\n"));
        QVERIFY(text.contains("[KEY5]\r\nKeyType=1\r\n"));
        // DownloadPath is a std::string, so it is converted before it is compared with the fixture
        // path.
        QCOMPARE(QString::fromStdString(w->DownloadPath()), f.Path("defs.hex"));
        QCOMPARE(w->windowTitle(), QString("Padwright317 - defs.ckd"));
        // A successful save clears the pending flag and shows no message.
        QVERIFY(!w->IsChangesPending());
        QVERIFY(f.prompter.Records().empty());

        // Once named, Save writes in place without asking.
        w->keypadButtons[1]->click();
        // The level tab is still on level 2, so 'c' follows 'b' there: Level_2_Codes becomes 62
        // then 63 for 'b' and 'c'.
        QTest::keyClick(w->Grid, 'c');
        QVERIFY(w->ToolBtnSaveClick());
        // The dialog count stays at 1, which proves Save wrote in place.
        QCOMPARE(f.dialogs.saved.size(), size_t{1});
        QVERIFY(f.ReadFile(ckd).contains("Level_2_Codes=6263\r\n"));
    }

    // Round trip: save a definition, open it in a fresh window, and expect the same content,
    // selection, key types and file names.
    void openGivesBackTheSameDefinition() {
        EditorFixture f;
        const QString ckd = f.Path("defs.ckd");
        {
            auto w = f.MakeWindow();
            BuildDefinition(*w);
            f.dialogs.Push(ckd);
            // The inner scope destroys the first window before the second is made. Save As asks
            // for a name even when one is known.
            QVERIFY(w->ToolBtnSaveAsClick());
        }
        auto w = f.MakeWindow();
        // The second window starts on key 8, level 2, so the test can show that Open resets the
        // view to key 1, level 1.
        w->keypadButtons[7]->click();
        w->TabControlLevel->setCurrentIndex(1);
        f.dialogs.Push(ckd);
        w->ToolBtnOpenClick();
        QCOMPARE(f.dialogs.opened.back().title, QString("Open Redefinition File"));
        QCOMPARE(f.dialogs.opened.back().filter,
                 QString("Custom Keyboard Definition (*.ckd)|*.ckd|Definition Text (*.txt)|*.txt"));
        QCOMPARE(w->windowTitle(), QString("Padwright317 - defs.ckd"));
        QVERIFY(w->keypadButtons[0]->isChecked());
        QCOMPARE(w->TabControlLevel->currentIndex(), 0);
        // This is the keypad panel colour that goes with level 1.
        QCOMPARE(w->pnlKeypad->palette().color(QPalette::Window), QColor(166, 202, 240));
        QCOMPARE(Entries(w->Model()), (std::vector<int32_t>{'A', MakeDelay(50), kLedOn}));
        // After loading, the cursor sits just past the three entries, at index 3.
        QCOMPARE(w->Grid->CursorIndex(), 3);
        // Comparing cache keys shows that the key button carries the very icon of the matching
        // menu action.
        QCOMPARE(w->keypadButtons[2]->icon().cacheKey(), w->ToggleKeyMenuItem->icon().cacheKey());
        QCOMPARE(w->keypadButtons[5]->icon().cacheKey(), w->ShiftKeyMenuItem->icon().cacheKey());
        // Key 8 had no type set in the saved file, so it shows no icon after Open.
        QVERIFY(w->keypadButtons[7]->icon().isNull());
        QCOMPARE(QString::fromStdString(w->DownloadPath()), f.Path("defs.hex"));
        QCOMPARE(w->SaveFileName(), ckd);
        w->keypadButtons[1]->click();
        w->TabControlLevel->setCurrentIndex(1);
        QCOMPARE(w->EditName->text(), QString("Hi"));
        QVERIFY(w->chkboxAutoRepeat->isChecked());
        QVERIFY(!w->IsChangesPending());

        // Saved again under another name, both files are byte for byte the same.
        f.dialogs.Push(f.Path("again.ckd"));
        QVERIFY(w->ToolBtnSaveAsClick());
        // Byte-for-byte equality shows that loading and saving again lose and add nothing.
        QCOMPARE(f.ReadFile(f.Path("again.ckd")), f.ReadFile(ckd));
        QCOMPARE(f.ReadFile(f.Path("again.hex")), f.ReadFile(f.Path("defs.hex")));
    }

    // Each case queues answers for the question and for any save or open dialog, runs one command
    // on a window with a pending change, then checks the outcome.
    void questionsBeforeChangesAreDropped() {
        enum class Command { New, Open, Close };
        const struct {
            const char* name;
            Command command;
            // Handed to the prompter in order, one for each question.
            std::vector<Answer> answers;
            // std::nullopt stands for a cancelled dialog; a string is a file name inside the
            // fixture folder.
            std::vector<std::optional<QString>> dialogs;
            bool goesOn;  // the command did its work (window reset, dialog shown, closed)
            bool saved;   // save.ckd was written
            bool pending;
        } cases[] = {
            {"New, Cancel", Command::New, {Answer::kCancel}, {}, false, false, true},
            {"New, No", Command::New, {Answer::kNo}, {}, true, false, false},
            {"New, Yes, save dialog cancelled",
             Command::New,
             {Answer::kYes},
             {std::nullopt},
             false,
             false,
             true},
            {"New, Yes, saved", Command::New, {Answer::kYes}, {"save.ckd"}, true, true, false},
            {"Open, Cancel", Command::Open, {Answer::kCancel}, {}, false, false, true},
            {"Open, No", Command::Open, {Answer::kNo}, {std::nullopt}, true, false, true},
            {"Close, Cancel", Command::Close, {Answer::kCancel}, {}, false, false, true},
            {"Close, No", Command::Close, {Answer::kNo}, {}, true, false, true},
            {"Close, Yes, save dialog cancelled",
             Command::Close,
             {Answer::kYes},
             {std::nullopt},
             false,
             false,
             true},
            {"Close, Yes, saved", Command::Close, {Answer::kYes}, {"save.ckd"}, true, true, false},
        };
        // "Open, No" counts as going on once the open dialog was shown, yet the change stays
        // pending because that dialog was cancelled.
        for (const auto& c : cases) {
            EditorFixture f;
            auto w = f.MakeWindow();
            // A typed character makes a pending change, so every command asks first.
            QTest::keyClick(w->Grid, 'q');
            for (Answer a : c.answers) {
                f.prompter.Push(a);
            }
            for (const auto& d : c.dialogs) {
                // Relative names are turned into fixture paths before they are queued.
                f.dialogs.Push(d ? std::optional<QString>(f.Path(*d)) : std::nullopt);
            }
            bool goesOn = false;
            switch (c.command) {
                case Command::New:
                    w->ToolBtnNewClick();
                    // New counts as done once the model's entries are empty.
                    goesOn = Entries(w->Model()).empty();
                    break;
                case Command::Open:
                    w->ToolBtnOpenClick();
                    // Open counts as going on once an open dialog was shown, even if it was then
                    // cancelled.
                    goesOn = !f.dialogs.opened.empty();
                    break;
                case Command::Close:
                    // close() returns false when the question or the save dialog refuses the
                    // close.
                    goesOn = w->close();
                    break;
            }
            QVERIFY2(goesOn == c.goesOn, c.name);
            QVERIFY2(QFile::exists(f.Path("save.ckd")) == c.saved, c.name);
            QVERIFY2(w->IsChangesPending() == c.pending, c.name);
            // Every case asks exactly one question. The save dialog that follows a Yes is not a
            // prompter record.
            QCOMPARE(f.prompter.Records().size(), size_t{1});
            QCOMPARE(f.prompter.Records()[0].text,
                     std::string("Do you wish to save changes to your custom definition?"));
            QCOMPARE(f.prompter.Records()[0].kind,
                     testsupport::ScriptedPrompter::Record::kYesNoCancel);
        }
        // Nothing to save: no question.
        EditorFixture f;
        auto w = f.MakeWindow();
        // A fresh window has nothing to save, so neither New nor close asks.
        w->ToolBtnNewClick();
        QVERIFY(w->close());
        QVERIFY(f.prompter.Records().empty());
    }

    void newStartsAnEmptyUntitledDefinition() {
        EditorFixture f;
        auto w = f.MakeWindow();
        BuildDefinition(*w);
        f.dialogs.Push(f.Path("k.ckd"));
        // Saving first leaves nothing pending, so New below needs no queued answer.
        QVERIFY(w->ToolBtnSaveClick());
        w->ToolBtnNewClick();
        // Without a file, the title and the save name fall back to untitled.ckd.
        QCOMPARE(w->windowTitle(), QString("Padwright317 - untitled.ckd"));
        QVERIFY(w->DownloadPath().empty());
        QCOMPARE(w->SaveFileName(), QString("untitled.ckd"));
        // Key() and Level() are zero-based and cast to int for QCOMPARE; the header shows them
        // one-based.
        QCOMPARE(int(w->Model().Key()), 0);
        QCOMPARE(int(w->Model().Level()), 0);
        QCOMPARE(w->TabControlLevel->currentIndex(), 0);
        QVERIFY(w->keypadButtons[0]->isChecked());
        for (QToolButton* b : w->keypadButtons) {
            QVERIFY(b->icon().isNull());
        }
        QVERIFY(Entries(w->Model()).empty());
        QCOMPARE(w->lblMacroHeader->text(), QString("Macro for Key 1, Level 1"));
    }

    void failedOpenAndSaveChangeNothing() {
        EditorFixture f;
        auto w = f.MakeWindow();
        QTest::keyClick(w->Grid, 'a');
        f.dialogs.Push(f.Path("k.ckd"));
        QVERIFY(w->ToolBtnSaveClick());
        // Remembered so that each failure below can be shown to leave the download path as it was.
        const std::string download = w->DownloadPath();

        // A file that is not there: nothing happens, and Download still means k.hex.
        f.dialogs.Push(f.Path("other.ckd"));
        // A file that does not exist is passed over without a message or any change.
        w->ToolBtnOpenClick();
        QCOMPARE(w->DownloadPath(), download);
        QCOMPARE(w->windowTitle(), QString("Padwright317 - k.ckd"));
        QVERIFY(f.prompter.Records().empty());

        // A file that cannot be read: an error, and the definition stays.
        f.WriteFile(f.Path("bad.ckd"), "[GLOBAL_PARAMETERS]\r\nKey_Roll_Over=3\r\n[KEYX]\r\n");
        f.dialogs.Push(f.Path("bad.ckd"));
        w->ToolBtnOpenClick();
        QCOMPARE(f.prompter.Records().size(), size_t{1});
        QCOMPARE(f.prompter.Records()[0].icon, common::MessageIcon::kError);
        QCOMPARE(Entries(w->Model()), (std::vector<int32_t>{'a'}));
        QCOMPARE(w->DownloadPath(), download);

        // A save the file system refuses: an error, changes still pending, no download file.
        QTest::keyClick(w->Grid, 'b');
        // The folder does not exist, so writing the definition fails.
        f.dialogs.Push(f.Path("no/such/folder/x.ckd"));
        QVERIFY(!w->ToolBtnSaveAsClick());
        QCOMPARE(f.prompter.Records().size(), size_t{2});
        QCOMPARE(f.prompter.Records()[1].icon, common::MessageIcon::kError);
        QVERIFY(w->IsChangesPending());
        QVERIFY(w->windowTitle().endsWith('*'));
        // No download file is written beside a definition that failed.
        QVERIFY(!QFile::exists(f.Path("no/such/folder/x.hex")));
        // Save after a failed save asks for a name again, starting from the one that failed.
        const size_t dialogs = f.dialogs.saved.size();
        // After a failed Save As, Save asks for a name again. No file name is queued, so Save
        // returns false and adds no message.
        QVERIFY(!w->ToolBtnSaveClick());
        QCOMPARE(f.dialogs.saved.size(), dialogs + 1);
        QCOMPARE(f.dialogs.saved.back().fileName, f.Path("no/such/folder/x.ckd"));
        QCOMPARE(f.prompter.Records().size(), size_t{2});

        // The download file refused: the definition is not written either (both or neither),
        // and Download still means the file that matches what is on disk.
        QDir().mkpath(f.Path("d.hex"));
        f.dialogs.Push(f.Path("d.ckd"));
        QVERIFY(!w->ToolBtnSaveAsClick());
        QVERIFY(!QFile::exists(f.Path("d.ckd")));
        QCOMPARE(f.prompter.Records().size(), size_t{3});
        QCOMPARE(f.prompter.Records()[2].icon, common::MessageIcon::kError);
        // The error names both files, to show that neither one was touched.
        QVERIFY(f.prompter.Records()[2].text.find("Neither d.ckd nor d.hex was changed.") !=
                std::string::npos);
        QVERIFY(w->IsChangesPending());
        QCOMPARE(w->DownloadPath(), download);

        // A name ending in "hex" would be its own download file: the definition would be lost.
        QTest::keyClick(w->Grid, 'c');
        // Saving as e.hex would give a download path equal to the definition's own path, so the
        // save is refused before anything is written.
        f.dialogs.Push(f.Path("e.hex"));
        QVERIFY(!w->ToolBtnSaveAsClick());
        QCOMPARE(f.prompter.Records().size(), size_t{4});
        QCOMPARE(f.prompter.Records()[3].icon, common::MessageIcon::kError);
        QVERIFY(!QFile::exists(f.Path("e.hex")));
        QVERIFY(w->IsChangesPending());
    }

    void failedSaveMessagesShowWithoutTheHourglass() {
        EditorFixture f;
        CursorCheckingPrompter prompter;
        EditorServices services = f.Services();
        services.prompter = &prompter;
        // The window is built directly so it uses the cursor-checking prompter; {} passes no
        // command-line arguments.
        TfrmMain w(services, {});
        QTest::keyClick(w.Grid, 'a');
        f.dialogs.Push(f.Path("no/such/folder/x.ckd"));  // the definition is refused
        QVERIFY(!w.ToolBtnSaveAsClick());
        QDir().mkpath(f.Path("d.hex"));
        f.dialogs.Push(f.Path("d.ckd"));  // the download file is refused, so neither is written
        QVERIFY(!w.ToolBtnSaveAsClick());
        // Both error messages came up with no override cursor, and none is left set afterwards.
        QCOMPARE(prompter.busy, (std::vector<bool>{false, false}));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void commandLineOpensADefinition() {
        EditorFixture f;
        {
            auto w = f.MakeWindow();
            BuildDefinition(*w);
            f.dialogs.Push(f.Path("defs.ckd"));
            QVERIFY(w->ToolBtnSaveClick());
        }
        // MakeWindow's list is the command line; a definition named there is opened as the window
        // starts.
        auto w = f.MakeWindow({f.Path("defs.ckd")});
        QCOMPARE(w->windowTitle(), QString("Padwright317 - defs.ckd"));
        QCOMPARE(Entries(w->Model()), (std::vector<int32_t>{'A', MakeDelay(50), kLedOn}));
        QCOMPARE(QString::fromStdString(w->DownloadPath()), f.Path("defs.hex"));
        QVERIFY(!w->IsChangesPending());

        // A relative name becomes absolute: the loader starts in another folder, and Save As
        // opens where the file is.
        const QString before = QDir::currentPath();
        // The current folder is changed only while the window is built, and restored straight
        // after so that later fixture paths still resolve.
        QDir::setCurrent(f.Path(""));
        auto relative = f.MakeWindow({"defs.ckd"});
        QDir::setCurrent(before);
        QCOMPARE(QString::fromStdString(relative->DownloadPath()),
                 QFileInfo(f.Path("defs.hex")).absoluteFilePath());
        QCOMPARE(relative->SaveFileName(), QFileInfo(f.Path("defs.ckd")).absoluteFilePath());

        // A missing file on the command line leaves an untitled window with Save disabled and
        // shows no message.
        auto missing = f.MakeWindow({f.Path("nothing.ckd")});
        QCOMPARE(missing->windowTitle(), QString("Padwright317"));
        QVERIFY(missing->DownloadPath().empty());
        QVERIFY(!missing->ToolBtnSave->isEnabled());
        QVERIFY(f.prompter.Records().empty());
    }
};

BRONTEL_QT_TEST(DocumentCommandsTest);

}  // namespace editor::test

#include "document_commands_test.moc"
