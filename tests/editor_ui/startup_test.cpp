// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's start-up: folders, the start-up notice and Padwright317.ini.
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "editor/ui/editor_startup.h"
#include "editor/ui/startup_form.h"
#include "editor_ui_fixture.h"

namespace editor::test {

// Each private slot is run as one test by the Qt test runner, with its own fixture.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    // The three start-ups share one fixture, so folders and the ini written by one are seen by the
    // next. Later closes the notice without writing the ini. No writes it with CRLF line ends. The
    // third start then reads Hide_StartBox=1, skips the notice, shows no message and opens no
    // document.
    void noticeUntilTurnedOff() {
        EditorFixture f;
        // The data folder is passed with a trailing slash as a std::string; the two folders below
        // it must be created by the first start.
        const std::string data = f.Path("docs/Quorvel/Padwright317/").toStdString();
        const QString ini = f.Path("docs/Quorvel/Padwright317/Padwright317.ini");
        {
            EditorStartup s = StartEditor(f.Services(), data, {});
            QVERIFY(s.notice != nullptr);
            QVERIFY(QDir(f.Path("docs/Quorvel/Padwright317/Macro_Files")).exists());
            QVERIFY(QDir(f.Path("docs/Quorvel/Padwright317/Keycap_Labels")).exists());
            // Yes is preselected, so pressing OK without choosing would open the help file.
            QVERIFY(s.notice->rbYes->isChecked());
            QCOMPARE(s.notice->windowTitle(), QString("Padwright"));
            s.notice->show();
            // The notice is shown first so that the following check proves OK hid it.
            s.notice->rbLater->click();
            s.notice->btnOK->click();
            QVERIFY(!s.notice->isVisible());
            QVERIFY(!QFile::exists(ini));
        }
        {
            EditorStartup s = StartEditor(f.Services(), data, {});
            QVERIFY(s.notice != nullptr);
            s.notice->rbNo->click();
            s.notice->btnOK->click();
            // The whole file is compared byte for byte, so the section name, key order and CRLF
            // line ends are all fixed by this check.
            QCOMPARE(
                f.ReadFile(ini),
                QByteArray("[CONFIGURATION]\r\nModel_Number=Padwright317\r\nHide_StartBox=1\r\n"));
        }
        EditorStartup s = StartEditor(f.Services(), data, {});
        QVERIFY(s.notice == nullptr);
        QVERIFY(f.prompter.Records().empty());
        QVERIFY(f.launcher.documents.empty());
    }

    // OK with the preselected Yes passes the help PDF's path under the program folder to the
    // launcher. The not-found message is expected as well.
    void yesOpensGettingStarted() {
        EditorFixture f;
        EditorStartup s = StartEditor(f.Services(), f.DataFolder().toStdString(), {});
        s.notice->btnOK->click();
        QCOMPARE(f.launcher.documents,
                 std::vector<QString>{f.ProgramFolder() + "/Help/Getting Started.pdf"});
        QCOMPARE(Messages(f.prompter),
                 QStringList{"Could not find \"Getting Started.pdf\" help file."});
    }

    void aFolderThatCannotBeMadeIsReportedAndTheEditorStillStarts() {
        EditorFixture f;
        // A plain file in the place of the first folder makes creating the data folder below it
        // fail.
        f.WriteFile(f.Path("Quorvel"), "not a folder");
        EditorStartup s =
            StartEditor(f.Services(), f.Path("Quorvel/Padwright317/").toStdString(), {});
        // Start-up goes on to a main window after reporting one warning.
        QVERIFY(s.mainWindow != nullptr);
        QCOMPARE(f.prompter.Records().size(), size_t{1});
        QCOMPARE(f.prompter.Records()[0].icon, common::MessageIcon::kWarning);
        QVERIFY(Messages(f.prompter)[0].startsWith("Could not create the editor's data folder:"));
        // Turning the notice off then fails with a message instead of silently.
        s.notice->rbNo->click();
        s.notice->btnOK->click();
        // Writing the ini into the missing folder fails, and that is reported as a second record
        // with an error icon.
        QCOMPARE(f.prompter.Records().size(), size_t{2});
        QCOMPARE(f.prompter.Records()[1].icon, common::MessageIcon::kError);
    }
};

BRONTEL_QT_TEST(StartupTest);

}  // namespace editor::test

#include "startup_test.moc"
