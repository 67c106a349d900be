// SPDX-License-Identifier: GPL-3.0-or-later
// Readable definitions in the editor: Export as text, opening the text form, Compare with and
// the printed definition sheet.
#include <QDialog>
#include <QPlainTextEdit>
#include <QTest>

#include "common/sha256.h"
#include "editor/files/definition_file.h"
#include "editor/files/download_file.h"
#include "editor/ui/keypad_key.h"
#include "editor_ui_fixture.h"
#include "tests/support/qt/pdf_text.h"

namespace editor::test {

namespace {

bool Marked(const TfrmMain& w, int key) {
    return w.KeypadButton(key)->Differs();
}

}  // namespace

class ReadableDefinitionTest : public QObject {
    Q_OBJECT
private slots:
    void exportsTextThatOpensAsTheSameDefinition() {
        EditorFixture f;
        auto w = f.MakeWindow();
        w->Model().SetKey(4);
        w->AddByte('O');
        w->AddByte('K');
        w->AddByte('\r');
        w->Model().SetMacroName("Confirm \"yes\"");
        const TKeypadContent made = w->Model().Content();

        const QString txt = f.Path("pad.txt");
        f.dialogs.Push(txt);
        w->ExportAsTextClick();
        QCOMPARE(f.dialogs.saved.back().fileName, QString("untitled.txt"));
        const QString text = QString::fromUtf8(f.ReadFile(txt));
        QVERIFY2(text.contains("key 5 level 1 \"Confirm \\\"yes\\\"\" = OK{Enter}\n"),
                 qPrintable(text));
        QVERIFY(w->IsChangesPending());  // an export is no save

        auto other = f.MakeWindow();
        f.dialogs.Push(txt);
        other->ToolBtnOpenClick();
        QVERIFY(f.prompter.Records().empty());
        QCOMPARE(other->windowTitle(), QString("Padwright317 - pad.txt"));
        QVERIFY(other->Model().Content() == made);
        // Saving a definition opened from text keeps it text, with its download file beside.
        QVERIFY(other->ToolBtnSaveClick());
        QVERIFY(QString::fromUtf8(f.ReadFile(txt)).startsWith("brontel-keypad-text 1\n"));
        QVERIFY(QFile::exists(f.Path("pad.hex")));
    }

    // A text form exported beside its .ckd: the download file there is the .ckd's, so a save
    // of the text form asks before it replaces it.
    void savingATextFormAsksBeforeReplacingTheCkdsDownloadFile() {
        EditorFixture f;
        auto w = f.MakeWindow();
        w->AddByte('a');
        f.dialogs.Push(f.Path("pad.ckd"));
        QVERIFY(w->ToolBtnSaveClick());
        f.dialogs.Push(f.Path("pad.txt"));
        w->ExportAsTextClick();
        const QByteArray ckdsHex = f.ReadFile(f.Path("pad.hex"));

        auto t = f.MakeWindow({f.Path("pad.txt")});
        t->AddByte('b');
        QVERIFY(!t->ToolBtnSaveClick());  // Cancel (nothing scripted): nothing written
        QCOMPARE(f.prompter.Records().size(), size_t{1});
        QCOMPARE(f.prompter.Records()[0].kind, testsupport::ScriptedPrompter::Record::kYesNoCancel);
        QVERIFY2(QString::fromStdString(f.prompter.Records()[0].text)
                     .startsWith("\"pad.hex\" beside it is the download file of \"pad.ckd\"."),
                 f.prompter.Records()[0].text.c_str());
        QVERIFY(t->IsChangesPending());
        QVERIFY(!QString::fromUtf8(f.ReadFile(f.Path("pad.txt"))).contains("ab"));

        // No: the text form alone; the .ckd keeps its download file.
        f.prompter.Push(common::Answer::kNo);
        QVERIFY(t->ToolBtnSaveClick());
        QVERIFY(!t->IsChangesPending());
        QVERIFY(QString::fromUtf8(f.ReadFile(f.Path("pad.txt"))).contains("= ab\n"));
        QCOMPARE(f.ReadFile(f.Path("pad.hex")), ckdsHex);

        // Yes: replaced; the download file is then the text form's, and no longer asked about.
        t->AddByte('c');
        f.prompter.Push(common::Answer::kYes);
        QVERIFY(t->ToolBtnSaveClick());
        QVERIFY(f.ReadFile(f.Path("pad.hex")) != ckdsHex);
        t->AddByte('d');
        f.prompter.Clear();
        QVERIFY(t->ToolBtnSaveClick());
        QVERIFY(f.prompter.Records().empty());

        // The .ckd itself is never asked about.
        w->AddByte('e');
        QVERIFY(w->ToolBtnSaveClick());
        QVERIFY(f.prompter.Records().empty());
    }

    void compareMarksTheKeysThatDifferAndListsThem() {
        EditorFixture f;
        TKeypadClass theirs;
        theirs.SetKey(2);
        int32_t position = 0;
        theirs.InsertByte(position, 'a');
        theirs.SetKey(9);
        theirs.SetKeytype(ktToggle);
        theirs.SetBaudRate(4);
        const QString ckd = f.Path("theirs.ckd");
        QVERIFY(SaveDefinitionFile(theirs, ckd.toStdString()).Ok());

        auto w = f.MakeWindow();
        w->Model().SetKey(2);
        w->AddByte('b');
        f.dialogs.Push(ckd);
        w->CompareWithClick();
        QVERIFY(f.prompter.Records().empty());
        for (int key = 0; key < kKeyCount; ++key) {
            QCOMPARE(Marked(*w, key), key == 2 || key == 9);
        }
        QVERIFY(w->compareDialog != nullptr && w->compareDialog->isVisible());
        const QString list =
            w->compareDialog->findChild<QPlainTextEdit*>("compareList")->toPlainText();
        for (const char* line : {"Baud rate: 3 (9600 baud) -> 4 (19200 baud)",
                                 "Key 3, level 1: b -> a", "Key 10 type: normal -> toggle"}) {
            QVERIFY2(list.contains(line), qPrintable(list));
        }
        // The window's side is its unsaved contents, and says so.
        QVERIFY2(list.startsWith("--- untitled.ckd (unsaved changes)\n+++ " + ckd + "\n"),
                 qPrintable(list));
        // The marks outlast the list, until the definition changes.
        w->compareDialog->reject();
        QVERIFY(Marked(*w, 2) && Marked(*w, 9));
        w->AddByte('c');
        QVERIFY(!Marked(*w, 2) && !Marked(*w, 9));

        // The list opens beside the keypad, never over it.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        f.dialogs.Push(ckd);
        w->CompareWithClick();
        const QRect keypad(w->pnlKeypad->mapToGlobal(QPoint(0, 0)), w->pnlKeypad->size());
        QVERIFY(!w->compareDialog->frameGeometry().intersects(keypad));
        QVERIFY(Marked(*w, 2));
        w->compareDialog->reject();

        f.dialogs.Push(f.Path("missing.ckd"));
        w->CompareWithClick();
        QCOMPARE(f.prompter.Records().size(), size_t{1});
    }

    void printsEveryKeyAndLevelWithTheImageChecksum() {
        EditorFixture f;
        auto w = f.MakeWindow();
        w->Model().SetKey(0);
        w->AddByte('H');
        w->AddByte('i');
        w->Model().SetMacroName("Greeting");
        const QString pdf = f.Path("sheet.pdf");
        f.dialogs.Push(pdf);
        w->PrintDefinitionClick();
        QCOMPARE(f.dialogs.saved.back().fileName, QString("untitled definition.pdf"));
        QCOMPARE(f.launcher.documents.back(), pdf);
        TKeypadClass copy = w->Model();
        copy.ComputeLevelSwitchSlots();
        const std::vector<uint8_t> image = BuildUserImage(copy);
        // (The PDF's text sets "fi" as one ligature: the parts avoid it.)
        const QString text = testsupport::PdfText(pdf);
        for (const QString& part :
             {QString("untitled.ckd"), QString("Greeting"), QString("Hi"),
              QString::fromStdString(common::Sha256Hex(image.data(), image.size()).substr(0, 16)),
              QString("9600 baud"), QString("24")}) {
            QVERIFY2(text.contains(part), qPrintable(part + " missing in: " + text));
        }
        QVERIFY(!QFile::exists(pdf + ".part"));
        // Unsaved contents say so; the sheet goes beside the definitions.
        QVERIFY2(text.contains("untitled.ckd (unsaved changes)"), qPrintable(text));
        QCOMPARE(f.dialogs.saved.back().directory, f.DataFolder() + "Macro_Files/");
    }

    // A long definition runs over pages: each page starts with the column header, and the two
    // levels of a key are never parted.
    void aKeysLevelsStayOnOnePage() {
        EditorFixture f;
        auto w = f.MakeWindow();
        for (int key = 0; key < kKeyCount; ++key) {
            for (int level = 0; level < kLevelCount; ++level) {
                w->Model().SetKey(static_cast<uint8_t>(key));
                w->Model().SetLevel(static_cast<uint8_t>(level));
                for (int i = 0; i < 60; ++i) {
                    w->AddByte('a' + (i % 26));
                }
                w->Model().SetMacroName("N" + std::to_string(key + 1) + (level == 0 ? "x" : "y"));
            }
        }
        const QString pdf = f.Path("long.pdf");
        f.dialogs.Push(pdf);
        w->PrintDefinitionClick();
        const QStringList pages = testsupport::PdfPages(pdf);
        QVERIFY2(pages.size() >= 3, qPrintable(pages.join("\n---\n")));
        for (int key = 1; key <= kKeyCount; ++key) {
            const QString first = QString("N%1x ").arg(key);
            const QString second = QString("N%1y ").arg(key);
            int page = 0;
            while (page < pages.size() && !pages[page].contains(first)) {
                ++page;
            }
            QVERIFY2(page < pages.size() && pages[page].contains(second),
                     qPrintable(QString("key %1 parted:\n%2").arg(key).arg(pages.join("\n---\n"))));
        }
        for (const QString& page : pages.mid(1)) {
            QVERIFY2(page.startsWith("Key Type"), qPrintable(page));
        }
    }
};

BRONTEL_QT_TEST(ReadableDefinitionTest);

}  // namespace editor::test

#include "readable_definition_test.moc"
