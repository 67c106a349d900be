// SPDX-License-Identifier: GPL-3.0-or-later
// Typing into the macro grid, the on-screen keyboard with its modifier buttons, the delay
// button and the manual input.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "editor/model/macro_entry.h"
#include "editor/ui/keyboard_picker.h"
#include "editor/ui/macro_grid.h"
#include "editor/ui/manual_input.h"
#include "editor_ui_fixture.h"

namespace editor::test {

namespace {

using Action = std::function<void(TfrmMain&)>;

// Each helper returns an action that runs later against whichever window a case makes. TypeText
// sends only text with Key_unknown, as input methods deliver characters with no key code;
// ShiftDown and ShiftUp are separate so Shift stays held across typing; Press takes a member
// pointer and reads the button from the window's picker.
Action Type(char c, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    return [c, mods](TfrmMain& w) { QTest::keyClick(w.Grid, c, mods); };
}
Action TypeKey(Qt::Key key) {
    return [key](TfrmMain& w) { QTest::keyClick(w.Grid, key); };
}
Action TypeText(const QString& text) {
    return [text](TfrmMain& w) {
        QTest::sendKeyEvent(QTest::Click, w.Grid, Qt::Key_unknown, text, Qt::NoModifier);
    };
}
Action ShiftDown() {
    return [](TfrmMain& w) { QTest::keyPress(w.Grid, Qt::Key_Shift, Qt::ShiftModifier); };
}
Action ShiftUp() {
    return [](TfrmMain& w) { QTest::keyRelease(w.Grid, Qt::Key_Shift); };
}
Action Click(int tag) {
    return [tag](TfrmMain& w) { w.picker->KeyButton(tag)->click(); };
}
Action Press(QToolButton* KeyboardPicker::*button) {
    return [button](TfrmMain& w) { (w.picker->*button)->click(); };
}

// name is used only in failure messages; actions run in order; entries are the expected values
// before the end marker.
struct EntryCase {
    const char* name;
    std::vector<Action> actions;
    std::vector<int32_t> entries;
};

// Each case gets a new fixture and window, so modifier buttons and the macro never carry over;
// besides the entries, no message may have been shown.
void RunCases(const std::vector<EntryCase>& cases) {
    for (const EntryCase& c : cases) {
        EditorFixture f;
        auto w = f.MakeWindow();
        for (const Action& a : c.actions) {
            a(*w);
        }
        // QCOMPARE_EQ returns from RunCases on a mismatch, so the cases after a failing one are
        // not run.
        QCOMPARE_EQ(Entries(w->Model()), c.entries);
        QVERIFY2(f.prompter.Records().empty(), c.name);
    }
}

}  // namespace

class MacroEntryTest : public QObject {
    Q_OBJECT
private slots:
    void typedCharactersGoInAsTyped() {
        // A capital typed without Shift, as from Caps Lock, goes in as typed, while '@' with Shift
        // becomes kEscapedAtSign; Ctrl with a typed letter adds nothing, but the picker's Ctrl
        // button then 'c' gives 3. Latin-1 characters keep their code, 233 and 201.
        RunCases({
            {"lower case", {Type('a')}, {97}},
            {"capital from Caps Lock", {Type('A')}, {65}},
            {"capitals with Shift held",
             {ShiftDown(), Type('A', Qt::ShiftModifier), Type('B', Qt::ShiftModifier), ShiftUp()},
             {65, 66}},
            {"at-sign with Shift is the escaped at-sign",
             {ShiftDown(), Type('@', Qt::ShiftModifier), ShiftUp()},
             {kEscapedAtSign}},
            {"digit", {Type('2')}, {50}},
            {"digit under Caps Lock stays a digit", {Type('A'), Type('1')}, {65, 49}},
            {"keypad star and plus", {Type('*'), Type('+')}, {42, 43}},
            {"tab, enter, escape",
             {TypeKey(Qt::Key_Tab), TypeKey(Qt::Key_Return), TypeKey(Qt::Key_Escape)},
             {9, 13, 27}},
            {"Latin-1 character", {TypeText(QString::fromUtf8("\xc3\xa9"))}, {233}},
            {"Latin-1 character with Shift held",
             {ShiftDown(), TypeText(QString::fromUtf8("\xc3\x89")), ShiftUp()},
             {201}},
            {"Ctrl shortcuts type nothing", {Type('c', Qt::ControlModifier)}, {}},
            {"Ctrl button then a typed letter",
             {Press(&KeyboardPicker::sbtnLCtrl), Type('c')},
             {3}},
        });
    }

    // The euro sign, 8364, lies beyond a byte: it is refused with an error naming the code, not
    // the full-macro message, and the window must not count as changed.
    void aCharacterBeyondAByteIsRefusedWithItsOwnMessage() {
        EditorFixture f;
        auto w = f.MakeWindow();
        TypeText(QString::fromUtf8("\xe2\x82\xac"))(*w);  // the euro sign, 8364
        QVERIFY(Entries(w->Model()).empty());
        QCOMPARE(f.prompter.Records().size(), size_t{1});
        QCOMPARE(f.prompter.Records()[0].icon, common::MessageIcon::kError);
        QVERIFY(Messages(f.prompter)[0] != "Macro Full!");
        QVERIFY(Messages(f.prompter)[0].contains("8364"));
        QVERIFY(!w->IsChangesPending());
    }

    void pickerKeysWithModifierButtons() {
        // Left Shift is one-shot, so the second click of key 30 gives 'a' (97) again, while Caps
        // Lock holds and also shifts key 2 from '1' to '!' (33). Ctrl turns '[' into 27, right
        // Ctrl with Enter gives 10, Ctrl with '1' adds nothing, and a second press of a button
        // switches it off.
        RunCases({
            {"plain letter", {Click(30)}, {97}},
            {"left Shift is one-shot",
             {Press(&KeyboardPicker::sbtnLShift), Click(30), Click(30)},
             {65, 97}},
            {"right Shift", {Press(&KeyboardPicker::sbtnRShift), Click(2)}, {33}},
            {"Caps Lock keeps going",
             {Press(&KeyboardPicker::spdbtnCapsLock), Click(30), Click(30), Click(2)},
             {65, 65, 33}},
            {"Ctrl c", {Press(&KeyboardPicker::sbtnLCtrl), Click(46)}, {3}},
            {"Ctrl [", {Press(&KeyboardPicker::sbtnLCtrl), Click(26)}, {27}},
            {"right Ctrl Enter", {Press(&KeyboardPicker::sbtnRCtrl), Click(28)}, {10}},
            {"Ctrl 1 types nothing", {Press(&KeyboardPicker::sbtnLCtrl), Click(2)}, {}},
            {"Shift 2 is the escaped at-sign",
             {Press(&KeyboardPicker::sbtnLShift), Click(3)},
             {kEscapedAtSign}},
            {"Caps Lock 2 is the escaped at-sign",
             {Press(&KeyboardPicker::spdbtnCapsLock), Click(3)},
             {kEscapedAtSign}},
            {"BS, Del and keypad keys",
             {Click(14), Click(100), Click(71), Click(86)},
             {8, 127, 55, 13}},
            {"a button pressed twice is off again",
             {Press(&KeyboardPicker::sbtnLShift), Press(&KeyboardPicker::sbtnLShift), Click(30)},
             {97}},
        });
    }

    // The values come from GetModifiers: left Shift alone is 0x01, Caps Lock with left Ctrl is
    // 0x24, and a held PC Shift adds 0x11 to make 0x35; the auto-repeated press must not add it
    // twice, and the release returns exactly 0x24, leaving the two buttons checked.
    void modifierButtonsShowWhatIsInForce() {
        EditorFixture f;
        auto w = f.MakeWindow();
        KeyboardPicker* p = w->picker;
        p->sbtnLShift->click();
        QCOMPARE(w->GetModifiers(), 0x01);
        // Moving the cursor does not make a Shift in force look released.
        w->Grid->setCurrentCell(2, 3);
        QVERIFY(p->sbtnLShift->isChecked());
        p->KeyButton(30)->click();
        QCOMPARE(w->GetModifiers(), 0);
        QVERIFY(!p->sbtnLShift->isChecked());

        // The PC's Shift key ends only what it started.
        p->spdbtnCapsLock->click();
        p->sbtnLCtrl->click();
        QCOMPARE(w->GetModifiers(), 0x24);
        QTest::keyPress(w->Grid, Qt::Key_Shift, Qt::ShiftModifier);
        QTest::keyPress(w->Grid, Qt::Key_Shift, Qt::ShiftModifier);  // auto-repeat
        QCOMPARE(w->GetModifiers(), 0x35);
        QTest::keyRelease(w->Grid, Qt::Key_Shift);
        QCOMPARE(w->GetModifiers(), 0x24);
        QVERIFY(p->sbtnLCtrl->isChecked());
        QVERIFY(p->spdbtnCapsLock->isChecked());
        // Under Caps Lock every modifier stays after an insert, and shows so.
        p->KeyButton(46)->click();
        QCOMPARE(Entries(w->Model()), (std::vector<int32_t>{65, 67}));
        QCOMPARE(w->GetModifiers(), 0x24);
        QVERIFY(p->sbtnLCtrl->isChecked());
    }

    // The slider counts in steps of 4 ms: the default 50 reads 200ms, 1 gives "Dly 4" and 125
    // gives 500. Each click adds MakeDelay of the slider's value at that moment, and the cursor
    // ends after the three entries at index 3.
    void delayButtonFollowsTheSlider() {
        EditorFixture f;
        auto w = f.MakeWindow();
        QSlider* slider = w->picker->tbDelayValue;
        QCOMPARE(slider->value(), 50);
        QCOMPARE(slider->toolTip(), QString("200ms"));
        w->picker->btnDelay->click();
        slider->setValue(1);
        w->picker->btnDelay->click();
        slider->setValue(125);
        QCOMPARE(slider->toolTip(), QString("500ms"));
        w->picker->btnDelay->click();
        QCOMPARE(Entries(w->Model()),
                 (std::vector<int32_t>{MakeDelay(50), MakeDelay(1), MakeDelay(125)}));
        QCOMPARE(w->Grid->CellText(0), QString("Dly 200"));
        QCOMPARE(w->Grid->CellText(1), QString("Dly 4"));
        QCOMPARE(w->Grid->CellText(2), QString("Dly 500"));
        QCOMPARE(w->Grid->CursorIndex(), 3);
    }

    // Decimal allows 0 to 255, and even an eleven-digit number is reported as exceeding 255, while
    // an empty or signed text is not an integer; hexadecimal takes one or two digits in either
    // case, so "100" is invalid rather than too large.
    void manualInputValues() {
        const struct {
            const char* text;
            bool hex;
            int value;  // -1: refused with message
            const char* message;
        } cases[] = {
            {"255", false, 255, ""},
            {"0", false, 0, ""},
            {"64", false, 64, ""},
            {"256", false, -1, "Value exceeds 255 (decimal)."},
            {"999", false, -1, "Value exceeds 255 (decimal)."},
            {"99999999999", false, -1, "Value exceeds 255 (decimal)."},
            {"", false, -1, "'' is not a valid integer value."},
            {"-5", false, -1, "'-5' is not a valid integer value."},
            {"1a", false, -1, "'1a' is not a valid integer value."},
            {"7F", true, 127, ""},
            {"A", true, 10, ""},
            {"ff", true, 255, ""},
            {"", true, -1, "'' is not a valid hexadecimal value."},
            {"G1", true, -1, "'G1' is not a valid hexadecimal value."},
            {"100", true, -1, "'100' is not a valid hexadecimal value."},
        };
        for (const auto& c : cases) {
            const ManualValue v = ParseManualInput(c.text, c.hex);
            QCOMPARE(v.value.value_or(-1), c.value);
            QCOMPARE(QString::fromStdString(v.error), QString(c.message));
        }
    }

    // Decimal input takes three characters and drops non-digits, so "2x5.6" becomes "256"; its
    // refusal keeps the text for correcting, and the accepted 64 clears the field.
    void manualInputField() {
        EditorFixture f;
        auto w = f.MakeWindow();
        ManualInputGroup* m = w->manualInput;
        QCOMPARE(m->edManualInput->maxLength(), 3);

        QTest::keyClicks(m->edManualInput, "2x5.6");
        QCOMPARE(m->edManualInput->text(), QString("256"));
        QTest::keyClick(m->edManualInput, Qt::Key_Return);
        QCOMPARE(Messages(f.prompter), QStringList{"Value exceeds 255 (decimal)."});
        QCOMPARE(m->edManualInput->text(), QString("256"));

        m->edManualInput->clear();
        QTest::keyClicks(m->edManualInput, "64");
        QTest::keyClick(m->edManualInput, Qt::Key_Return);
        QCOMPARE(m->edManualInput->text(), QString());
        // An empty decimal field on Return shows no message; the one message so far stays the only
        // one.
        QTest::keyClick(m->edManualInput, Qt::Key_Return);  // empty: nothing happens

        // Hexadecimal takes two characters, drops 'g' and upper-cases 'f', so "7gf" becomes "7F";
        // Insert adds 127 and clears the field, and an empty field is refused there.
        m->rbHexadecimal->click();
        QCOMPARE(m->edManualInput->maxLength(), 2);
        QTest::keyClicks(m->edManualInput, "7gf");
        QCOMPARE(m->edManualInput->text(), QString("7F"));
        m->spdbtnInsert->click();
        QCOMPARE(m->edManualInput->text(), QString());
        m->spdbtnInsert->click();  // empty hexadecimal field
        QCOMPARE(Messages(f.prompter).last(), QString("'' is not a valid hexadecimal value."));

        QTest::keyClicks(m->edManualInput, "A");
        // Switching the radix clears the field, so the 'A' is never inserted.
        m->rbDecimal->click();
        QCOMPARE(m->edManualInput->text(), QString());
        QCOMPARE(m->edManualInput->maxLength(), 3);

        // A byte equal to the command prefix stays a plain byte.
        QCOMPARE(Entries(w->Model()), (std::vector<int32_t>{64, 127}));
        QCOMPARE(w->Grid->CellText(0), QString("@"));
    }

    // Every 'x' is inserted at position 0 since pos never moves; 98 of them plus a typed 'a' make
    // 99 entries, with the label showing 1. The delay is refused there, but the plain byte 65
    // still fits, the label drops to 0 and the gauge reaches 100, after which 66 is refused and
    // left in the field.
    void fullMacroRefusesWithMessage() {
        EditorFixture f;
        auto w = f.MakeWindow();
        int32_t pos = 0;
        for (int i = 0; i < 98; ++i) {
            w->Model().InsertByte(pos, 'x');
        }
        w->CopyDataToScreen(98);
        QTest::keyClick(w->Grid, 'a');
        QCOMPARE(w->lblBytesUsed->text(), QString("1"));
        w->picker->btnDelay->click();
        QCOMPARE(Messages(f.prompter), QStringList{"Macro Full!"});
        QCOMPARE(f.prompter.Records()[0].icon, common::MessageIcon::kError);
        QCOMPARE(Entries(w->Model()).size(), size_t{99});

        QTest::keyClicks(w->manualInput->edManualInput, "65");
        QTest::keyClick(w->manualInput->edManualInput, Qt::Key_Return);
        QTest::keyClicks(w->manualInput->edManualInput, "66");
        QTest::keyClick(w->manualInput->edManualInput, Qt::Key_Return);
        QCOMPARE(Messages(f.prompter).size(), 2);
        QCOMPARE(Messages(f.prompter).last(), QString("Macro Full!"));
        QCOMPARE(w->manualInput->edManualInput->text(), QString("66"));
        QCOMPARE(w->lblBytesUsed->text(), QString("0"));
        QCOMPARE(w->Gauge1->value(), 100);
    }
};

BRONTEL_QT_TEST(MacroEntryTest);

}  // namespace editor::test

#include "macro_entry_test.moc"
