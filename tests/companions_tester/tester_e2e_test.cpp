// SPDX-License-Identifier: GPL-3.0-or-later
// pyx and its verify mode against the simulated keypad over a real pseudo-terminal, in real
// time: the keypad types keys on command, the tester judges what arrives.
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <fstream>

#include "companions/tester/event_table.h"
#include "companions/tester/tester_window.h"
#include "companions/tester/verify_panel.h"
#include "editor/files/definition_file.h"
#include "editor/files/download_file.h"
#include "editor/model/macro_entry.h"
#include "tests/support/model/macro_entries.h"
#include "tests/support/qt/qt_test.h"
#include "tests/support/sim/sim_program.h"

namespace companions::test {

namespace {

using editor::test::SetMacro;

// Key 1: "Hi" CR / "x"; key 2: "a", 400 ms, "b", LED on; key 4 toggles the level.
editor::TKeypadClass Definition() {
    editor::TKeypadClass model;
    SetMacro(model, 0, 0, {'H', 'i', '\r'}, "Greeting");
    SetMacro(model, 0, 1, {'x'});
    SetMacro(model, 1, 0, {'a', editor::MakeDelay(100), 'b', editor::kLedOn});
    model.SetKey(3);
    model.SetKeytype(editor::ktToggle);
    return model;
}

using testsupport::SimFolder;

// The simulated keypad holding image, with its control pipe to press keys; COM4 of its
// Kavlo.ini names a device that is not there.
testsupport::SimOptions Keypad(const std::vector<uint8_t>& image) {
    return testsupport::SimOptions().WithControl().Holding(image);
}

const VerifyStep& Step(const TesterWindow& w, int i) {
    return w.Verify()->Session()->Steps()[i];
}

}  // namespace

class TesterEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void verifiesTheKeypadKeyByKey() {
        editor::TKeypadClass model = Definition();
        const std::string ckd = dir_.File("keys.ckd");
        QVERIFY(editor::SaveDefinitionFile(model, ckd).Ok());
        SimFolder sim(Keypad(editor::BuildUserImage(model)));
        QVERIFY2(sim.sim.Ready(), sim.sim.Errors().c_str());

        TesterWindow w({TesterSource::kSerial, 3, sim.Ini()});
        QVERIFY2(w.PortOpen(), qPrintable(w.PortStatus()));
        QVERIFY(w.PortStatus().startsWith("COM3 (" + QString::fromStdString(sim.sim.Tty()) +
                                          "), 9600 baud, 8N1: listening"));
        // The simulated keypad runs in real time on a machine that may be busy: a loose
        // tolerance, and a delay that a missing one could not pass for.
        w.Verify()->SetTolerance(150);
        QVERIFY(w.Verify()->LoadDefinition(QString::fromStdString(ckd)));
        const VerifySession& session = *w.Verify()->Session();
        QCOMPARE(session.Steps().size(), size_t{3});
        QCOMPARE(w.Verify()->Instruction(), QString("Press key 1 (\"Greeting\")."));

        auto judged = [&](int i) {
            return [&w, i] {
                w.Verify()->Tick();
                return Step(w, i).status != StepStatus::kWaiting;
            };
        };
        // Key 1 as asked: it passes, and every byte is in the list with its gap.
        QVERIFY(sim.sim.Press(1, 1));
        QVERIFY2(QTest::qWaitFor(judged(0)), sim.sim.Errors().c_str());
        QCOMPARE(Step(w, 0).status, StepStatus::kPassed);
        QCOMPARE(w.Events()->rowCount(), 3);
        QCOMPARE(w.Events()->item(2, 1)->text(), QString("CR"));
        QCOMPARE(w.Events()->item(2, 2)->text(), QString("0D"));

        // The wrong key where key 2 is asked for fails, naming the first difference.
        QVERIFY(sim.sim.Press(1, 2));
        QVERIFY(QTest::qWaitFor(judged(1)));
        QCOMPARE(Step(w, 1).status, StepStatus::kFailed);
        QCOMPARE(Step(w, 1).detail, std::string("byte 1: expected a (61), got x (78)"));
        QCOMPARE(w.Verify()->Instruction(),
                 QString("Press key 1 on Level 2 (level-toggle key 4 switches levels)."));

        // Asked again, key 2 passes with its 400 ms pause; then level 2 of key 1.
        w.Verify()->AskAgain(1);
        QVERIFY(sim.sim.Press(2, 1));
        QVERIFY(QTest::qWaitFor(judged(1)));
        QVERIFY2(Step(w, 1).status == StepStatus::kPassed, Step(w, 1).detail.c_str());
        QVERIFY(sim.sim.Press(1, 2));
        QVERIFY(QTest::qWaitFor(judged(2)));
        QCOMPARE(Step(w, 2).status, StepStatus::kPassed);
        QVERIFY(session.Done());
        QCOMPARE(w.Verify()->Results()->item(1, 3)->text(), QString("PASS"));

        const QString report = w.Verify()->ReportText();
        QVERIFY2(report.contains("Key 2 Level 1: PASS\n    expected: a  [400 ms]  b\n"),
                 qPrintable(report));
        QVERIFY(report.contains("3 passed, 0 failed, 0 skipped, 0 not tried."));

        // Closed, the port is free for the loader; nothing was ever sent to the keypad.
        w.ClosePort();
        QVERIFY(!w.PortOpen());
        QVERIFY(w.PortStatus().contains("closed"));
    }

    void keyboardModeListsKeyEventsAndVerifies() {
        editor::TKeypadClass model;
        SetMacro(model, 0, 0, {'H', 'i', '\r'});
        const QString ckd = QString::fromStdString(dir_.File("typed.ckd"));
        QVERIFY(editor::SaveDefinitionFile(model, ckd.toStdString()).Ok());
        TesterWindow w({TesterSource::kKeyboard, 0, {}});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.Verify()->LoadDefinition(ckd));
        QTest::keyClick(&w, 'H', Qt::ShiftModifier);
        QTest::keyClicks(&w, "i");
        QTest::keyClick(&w, Qt::Key_Return);
        QTest::keyClick(&w, Qt::Key_Shift);
        // The test's Shift+H comes as a Shift press and the H with its modifier.
        QCOMPARE(w.Events()->rowCount(), 5);
        auto row = [&w](int r) {
            QStringList cells;
            for (int c = 1; c <= 4; ++c) {
                cells << w.Events()->item(r, c)->text();
            }
            return cells;
        };
        QCOMPARE(row(0), (QStringList{"", "", "Shift", "Shift"}));
        QCOMPARE(row(1), (QStringList{"H", "48", "H", "Shift"}));
        QCOMPARE(row(3), (QStringList{"CR", "0D", "Return", ""}));
        QCOMPARE(row(4), (QStringList{"", "", "Shift", "Shift"}));
        QVERIFY(QTest::qWaitFor([&w] {
            w.Verify()->Tick();
            return w.Verify()->Session()->Done();
        }));
        QCOMPARE(Step(w, 0).status, StepStatus::kPassed);
    }

    void saysWhyThePortCannotBeOpened() {
        SimFolder sim(Keypad({}));
        std::ofstream(sim.Ini(), std::ios::app) << "COM4=" << sim.File("absent") << "\r\n";
        TesterWindow missing({TesterSource::kSerial, 4, sim.Ini()});
        QVERIFY(!missing.PortOpen());
        QCOMPARE(missing.PortStatus(), "Cannot open COM4 (" +
                                           QString::fromStdString(sim.File("absent")) +
                                           "): No such file or directory. Is the keypad plugged "
                                           "in? The port setter (chanfix) lists the ports.");
        TesterWindow first({TesterSource::kSerial, 3, sim.Ini()});
        QVERIFY(first.PortOpen());
        TesterWindow second({TesterSource::kSerial, 3, sim.Ini()});
        QVERIFY(!second.PortOpen());
        QVERIFY(second.PortStatus().contains("in use by another program"));
        TesterWindow none({TesterSource::kSerial, 0, sim.Ini()});
        QVERIFY(none.PortStatus().startsWith("No keypad port is set."));
    }

private:
    testsupport::TempFolder dir_;
};

}  // namespace companions::test

BRONTEL_QT_TEST(companions::test::TesterEndToEnd);

#include "tester_e2e_test.moc"
