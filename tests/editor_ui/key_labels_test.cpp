// SPDX-License-Identifier: GPL-3.0-or-later
// Printable key labels: the command, the file it makes and what that file shows.
#include <QInputDialog>
#include <QTest>
#include <QTimer>

#include "common/profile_file.h"
#include "editor/ui/editor_startup.h"
#include "editor/ui/shipped_files.h"
#include "editor_ui_fixture.h"
#include "tests/support/qt/pdf_text.h"

namespace editor::test {

namespace {

// Answers the next modal input dialog with value, or cancels it.
void AnswerInputDialog(double value, bool accept) {
    // The input dialog is modal, so the answer is queued on a zero-delay timer that fires inside
    // the dialog's own event loop; it must be called before the click that opens the dialog, and
    // does nothing if no input dialog is active when it fires.
    QTimer::singleShot(0, [value, accept] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        dialog->setDoubleValue(value);
        accept ? dialog->accept() : dialog->reject();
    });
}

}  // namespace

class KeyLabelsTest : public QObject {
    Q_OBJECT
private slots:
    // Two macros are set up: key 0 on level 0 named Greeting holding "Hi", and key 23 on level 1
    // holding "z" and a carriage return, which the PDF must show as "z" plus a return symbol,
    // under "Level 2" and key number 24.
    void printsLabelsOfTheDefinitionAndOpensThem() {
        EditorFixture f;
        auto w = f.MakeWindow();
        w->Model().SetKey(0);
        w->AddByte('H');
        w->AddByte('i');
        w->Model().SetMacroName("Greeting");
        w->Model().SetKey(23);
        w->Model().SetLevel(1);
        w->AddByte('z');
        w->AddByte('\r');

        AnswerInputDialog(12.5, false);
        // Cancelling the size prompt must end the command before any save dialog, so no save setup
        // is recorded.
        w->PrintKeyLabelsClick();  // cancelled: nothing asked further
        QVERIFY(f.dialogs.saved.empty());

        const QString pdf = f.DataFolder() + "Keycap_Labels/untitled labels.pdf";
        // The path is queued before the click because FakeFileDialogs takes its answer off the
        // queue when the save dialog is asked for.
        f.dialogs.Push(pdf);
        AnswerInputDialog(12.5, true);
        w->PrintKeyLabelsClick();
        QCOMPARE(f.dialogs.saved.back().directory, f.DataFolder() + "Keycap_Labels/");
        QCOMPARE(f.dialogs.saved.back().fileName, QString("untitled labels.pdf"));
        QCOMPARE(f.launcher.documents.back(), pdf);
        QVERIFY(f.prompter.Records().empty());
        const QString text = testsupport::PdfText(pdf);
        for (const char* part : {"Key labels: untitled.ckd (12.5 mm keycaps)", "Level 1", "Level 2",
                                 "Greeting", "z\u23CE", "24"}) {
            QVERIFY2(text.contains(part), qPrintable(QString(part) + " missing in: " + text));
        }
        // A successful save must leave no .part file beside the PDF.
        QVERIFY(!QFile::exists(pdf + ".part"));
        // The size is offered again next time.
        common::ProfileFile ini((f.DataFolder() + "Padwright317.ini").toStdString());
        QCOMPARE(ini.ReadString("Key Labels", "Keycap_Size_mm", ""), std::string("12.5"));

        // Saved, but nothing can show it: told as information, naming the file.
        f.launcher.viewer = false;
        f.dialogs.Push(pdf);
        AnswerInputDialog(12.5, true);
        w->PrintKeyLabelsClick();
        QCOMPARE(f.prompter.Records().size(), size_t{1});
        QCOMPARE(f.prompter.Records()[0].icon, common::MessageIcon::kInformation);
        QVERIFY(QString::fromStdString(f.prompter.Records()[0].text).endsWith(":\n" + pdf));
        f.prompter.Clear();
        f.launcher.viewer = true;
        // Dropping the second recorded open leaves one entry, so the count checked after the
        // failed write below still means that nothing new was opened.
        f.launcher.documents.pop_back();

        // A folder that cannot take the file: the message names it, nothing is opened.
        f.dialogs.Push(f.Path("no/such/folder/labels.pdf"));
        AnswerInputDialog(15, true);
        w->PrintKeyLabelsClick();
        QCOMPARE(Messages(f.prompter),
                 QStringList{"Could not write " + f.Path("no/such/folder/labels.pdf") + "."});
        // Still one: the unwritable path never reached the launcher.
        QCOMPARE(f.launcher.documents.size(), size_t{1});
    }

    // The template in the program folder's Keycap_Labels is copied at start-up into the data
    // folder's Keycap_Labels as "Blank Keycap Labels.pdf"; a second start-up must leave an
    // existing copy unchanged.
    void startUpPutsTheBlankTemplateInTheLabelsFolder() {
        EditorFixture f;
        QDir(f.ProgramFolder()).mkpath("Keycap_Labels");
        f.WriteFile(f.ProgramFolder() + "/" + kLabelTemplate, "%PDF template");
        const std::string data = f.Path("d/Quorvel/Padwright317/").toStdString();
        const QString copy = f.Path("d/Quorvel/Padwright317/Keycap_Labels/Blank Keycap Labels.pdf");
        { EditorStartup s = StartEditor(f.Services(), data, {}); }
        QCOMPARE(f.ReadFile(copy), QByteArray("%PDF template"));
        f.WriteFile(copy, "the user's own");  // kept as the user left it
        { EditorStartup s = StartEditor(f.Services(), data, {}); }
        QCOMPARE(f.ReadFile(copy), QByteArray("the user's own"));
    }
};

BRONTEL_QT_TEST(KeyLabelsTest);

}  // namespace editor::test

#include "key_labels_test.moc"
