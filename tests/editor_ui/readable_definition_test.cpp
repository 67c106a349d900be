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
        w->compareDialog->reject();
        QVERIFY(!Marked(*w, 2) && !Marked(*w, 9));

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
    }
};

BRONTEL_QT_TEST(ReadableDefinitionTest);

}  // namespace editor::test

#include "readable_definition_test.moc"
