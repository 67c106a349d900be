// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "common/clock.h"
#include "loader/app/download_history.h"
#include "loader/ui/main_window.h"
#include "loader/ui/station_window.h"
#include "sim/device_model.h"
#include "sim/simulated_port.h"
#include "tests/support/base/temp_folder.h"
#include "tests/support/base/user_images.h"
#include "tests/support/common_fakes/scripted_prompter.h"
#include "tests/support/link_fakes/hid_fake_backend.h"
#include "tests/support/qt/qt_test.h"
#include "wire/cdc_serial_number.h"

namespace loader {

namespace {

// Default simulated configuration with only its letter changed; StationBench builds its keypad
// from it.
sim::DeviceConfig CdcKeypad() {
    sim::DeviceConfig c;
    c.letter = 'V';
    return c;
}

// The loader window and its station on the simulated keypad and the virtual clock. The
// person at the bench unplugs each keypad a second after its verdict and plugs the next one
// in two seconds later; before the plug numbered oldFirmwareAt, the keypad is swapped for one
// whose firmware predates the file's USB setting.
class StationBench : public common::VirtualClock::Observer {
public:
    // Members initialise in declaration order, so temp and folder exist before the ini file is
    // written, and clock and device exist before port and hid are built from them. The ini file is
    // written before TfrmMain is constructed over the same data folder.
    StationBench() : device(CdcKeypad()), port(clock, device), hid(&clock) {
        std::ofstream(folder / "Kavlo.ini")
            << "[Com Port Configuration]\r\nComPort=3\r\nBaudRate=9600\r\n";
        main = std::make_unique<TfrmMain>(prompter, LoaderDevices{port, hid, clock},
                                          LoaderPaths::InDataFolder(folder.string() + "/"));
        // The observer is set only once main exists, and the destructor clears it first, so clock
        // ticks never reach a half-built or half-destroyed bench.
        clock.SetObserver(this);
    }
    ~StationBench() override { clock.SetObserver(nullptr); }

    // Writes one byte per CRLF line as two upper-case hex digits in double quotes: 0x0A becomes
    // "0A". Each call overwrites line.hex and returns its path.
    std::string WriteHex(const std::vector<uint8_t>& bytes) const {
        const std::filesystem::path path = folder / "line.hex";
        std::ofstream file(path, std::ios::binary);
        for (uint8_t b : bytes) {
            // Two digits plus the terminating zero that snprintf writes.
            char two[3];
            std::snprintf(two, sizeof two, "%02X", b);
            file << "\"" << two << "\"\r\n";
        }
        return path.string();
    }

    // Runs on each clock advance. A new row in lstUnits means a keypad got its verdict. The serial
    // in its user memory is kept and onUnit runs. An unplug one second later and a plug-in three
    // seconds later are scheduled: a verdict at 5000 ms gives an unplug at 6000 and a plug-in at
    // 8000. Then each event due by now runs, earliest first.
    void TimeAdvanced(int64_t nowMs) override {
        // Before OpenStation sets station there is no list, so the count is zero.
        const int units = station ? station->findChild<QListWidget*>("lstUnits")->count() : 0;
        if (units > seen) {
            seen = units;
            // Read when the row appears, before the scheduled unplug, so it is the serial the
            // finished keypad carries.
            kept.push_back(wire::CdcSerialNumber(device.Memory().User()));
            if (onUnit) {
                onUnit(units);
            }
            plan.emplace(nowMs + 1000, false);
            plan.emplace(nowMs + 3000, true);
        }
        // false marks an unplug, true a plug-in; each event is erased once run, so it never runs
        // twice.
        while (!plan.empty() && plan.begin()->first <= nowMs) {
            if (!plan.begin()->second) {
                device.Unplug();
            } else {
                ++plugs;
                // The firmware is lowered while the keypad is unplugged, so it comes back
                // reporting the old version on this plug-in and every later one.
                if (plugs == oldFirmwareAt) {
                    device.Config().firmwareVersion = 0x50;
                }
                device.PlugIn();
            }
            plan.erase(plan.begin());
        }
    }

    // qFatal aborts the run when the named child is missing, so callers never get null.
    template <typename T>
    T* Find(const char* name) const {
        T* w = station->findChild<T*>(name);
        if (w == nullptr) {
            qFatal("missing %s", name);
        }
        return w;
    }

    testsupport::TempFolder temp;
    std::filesystem::path folder = temp.Path();
    common::VirtualClock clock;
    sim::DeviceModel device;
    sim::SimulatedPort port;
    testsupport::FakeHidBackend hid;
    testsupport::ScriptedPrompter prompter;
    std::unique_ptr<TfrmMain> main;
    TfrmStation* station = nullptr;

    // Pending bench events keyed by virtual time in ms; a multimap keeps events that fall on the
    // same time.
    std::multimap<int64_t, bool> plan;
    // Rows of lstUnits already handled; plugs counts plug-ins since construction, and
    // oldFirmwareAt of -1 never matches it.
    int seen = 0;
    int plugs = 0;
    int oldFirmwareAt = -1;
    std::vector<std::optional<int>> kept;  // the serial each keypad holds after its turn
    // Called with the new row count each time a keypad finishes.
    std::function<void(int units)> onUnit;
};

class StationWindowTest : public QObject {
    Q_OBJECT

private slots:
    // The checks right after the Enter key rely on the whole four-keypad run having ended by the
    // time keyClick returns.
    void threeKeypadsPassAndOneRefusesTheFile() {
        StationBench b;
        b.oldFirmwareAt = 3;  // the fourth keypad (three plugs after the first)
        b.station = b.main->OpenStation(b.WriteHex(testsupport::WholeUserImage(260, 0x70)));
        b.station->SetCount(4);
        QVERIFY(QTest::qWaitForWindowExposed(b.station));
        // Keyboard alone: Tab to the serial box, Space ticks it, Enter starts.
        b.Find<QCheckBox>("cboxSerial")->setFocus();
        QTest::keyClick(b.Find<QCheckBox>("cboxSerial"), Qt::Key_Space);
        QVERIFY(b.Find<QSpinBox>("spinSerial")->isEnabled());
        // With the serial box ticked, numbering starts at 1000, so the three passes carry 1000,
        // 1001 and 1002.
        QCOMPARE(b.Find<QSpinBox>("spinSerial")->value(), 1000);
        QTest::keyClick(b.station, Qt::Key_Return);

        QListWidget* units = b.Find<QListWidget>("lstUnits");
        QCOMPARE(units->count(), 4);
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(units->item(i)->text().contains(": PASS (serial " + QString::number(1000 + i)),
                     qPrintable(units->item(i)->text()));
            QCOMPARE(b.kept[static_cast<size_t>(i)], std::optional<int>(1000 + i));
        }
        // The fourth keypad, plugged in with the old firmware, fails and sets the overall verdict.
        QVERIFY2(units->item(3)->text().contains("FAIL"), qPrintable(units->item(3)->text()));
        QCOMPARE(b.Find<QLabel>("lblVerdict")->text(), QString("FAIL"));
        QVERIFY2(b.Find<QLabel>("lblReason")->text().contains("5.60"),
                 qPrintable(b.Find<QLabel>("lblReason")->text()));
        QCOMPARE(b.Find<QLabel>("lblCounts")->text(), QString("Passed 3   Failed 1"));
        QVERIFY(b.Find<QLabel>("lblImage")->text().contains("Image SHA-256 "));
        // The refused keypad got no byte: its number goes to the next keypad.
        std::ifstream state(b.folder / "history.jsonl.next-serial");
        std::string next;
        std::getline(state, next);
        // Three serials used from 1000 leave 1003 as the next.
        QCOMPARE(QString::fromStdString(next), QString("next 1003"));
        // The same history as every download, each with the serial it carried.
        const HistoryRead history = ReadDownloadHistory(HistoryPath(b.folder.string() + "/"));
        QCOMPARE(history.records.size(), size_t{4});
        QCOMPARE(history.records[2].serial, std::optional<int>(1002));
        QVERIFY(!history.records[3].ok);
        // The failed download is recorded but carries no serial.
        QVERIFY(!history.records[3].serial);

        // Saved in the working directory for a person to look at; only the save itself is checked.
        const QString shot = QDir::current().filePath("station_window.png");
        QVERIFY(b.station->grab().save(shot));
        qInfo("screenshot: %s", qPrintable(shot));
    }

    void escapeStopsAfterTheKeypadUnderWay() {
        StationBench b;
        b.station = b.main->OpenStation(b.WriteHex(testsupport::WholeUserImage(260, 0x70)));
        // Posting queues Escape for the event loop instead of delivering it inside the clock
        // callback; the run then stops after that first keypad, leaving a single row.
        b.onUnit = [&](int) {
            QCoreApplication::postEvent(
                b.station, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        };
        QVERIFY(QTest::qWaitForWindowExposed(b.station));
        QTest::keyClick(b.station, Qt::Key_Return);
        QCOMPARE(b.Find<QListWidget>("lstUnits")->count(), 1);
        QVERIFY(!b.station->Running());
        QVERIFY2(b.Find<QLabel>("lblStatus")->text().startsWith("1 keypad: 1 passed"),
                 qPrintable(b.Find<QLabel>("lblStatus")->text()));
    }
};

}  // namespace
}  // namespace loader

BRONTEL_QT_TEST(loader::StationWindowTest);

#include "station_window_test.moc"
