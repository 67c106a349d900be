// SPDX-License-Identifier: GPL-3.0-or-later
// The port setter against the simulated keypad: the port list, the loader's search, and what
// OK writes.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "common/profile_file.h"
#include "companions/chanfix/chanfix_window.h"
#include "loader/link/serial_port_posix.h"
#include "tests/support/link_fakes/fake_device_tree.h"
#include "tests/support/qt/qt_test.h"
#include "tests/support/qt/text_contrast.h"
#include "tests/support/sim/sim_program.h"

namespace companions::test {

class ChanfixTest : public QObject {
    Q_OBJECT
private slots:
    void listsSearchesAndSaves() {
        // The simulated keypad is started with the letter v, which Save later writes as ComType V;
        // the folder's Kavlo.ini is then overwritten below with COM1 naming the simulator's tty
        // and COM2 a path that does not exist.
        testsupport::SimFolder sim(testsupport::SimOptions().Args({"--letter", "v"}));
        QVERIFY2(sim.sim.Ready(), sim.sim.Errors().c_str());
        // COM1 is the keypad, so the search ends there at once; COM2 is missing.
        common::ProfileFile ini(sim.File("data/Quorvel/Padwright317/Kavlo.ini"));
        const std::string iniPath = sim.File("data/Quorvel/Padwright317/Kavlo.ini");
        std::filesystem::create_directories(sim.File("data/Quorvel/Padwright317"));
        std::ofstream(iniPath) << "[Com Port Configuration]\r\nComPort=0\r\nBaudRate=19200\r\n"
                                  "DownloadDelay=20\r\n[Port Paths]\r\nCOM1="
                               << sim.sim.Tty() << "\r\nCOM2=" << sim.File("absent") << "\r\n";
        ChanfixWindow w(iniPath);
        // Rows are COM numbers minus one, so COM1 is row 0; column 1 holds the device path and
        // column 2 its state.
        auto state = [&w](int com) { return w.Ports()->item(com - 1, 2)->text(); };
        QCOMPARE(w.Ports()->item(0, 1)->text(), QString::fromStdString(sim.sim.Tty()));
        QCOMPARE(state(1), QString("free"));
        QCOMPARE(state(2), QString("missing"));
        // COM15 has no entry in [Port Paths], yet its row still shows /dev/ttyACM4, so the table
        // lists ports the ini never names.
        QCOMPARE(w.Ports()->item(14, 1)->text(), QString("/dev/ttyACM4"));

        {
            // While holder has the tty open, Refresh reports COM1 as busy; once holder leaves the
            // scope, the next Refresh sees it free again.
            loader::PosixSerialPort holder;  // another program has the keypad's port
            QCOMPARE(holder.Open(sim.sim.Tty(), {}), loader::SerialPort::OpenResult::kOpened);
            w.Refresh();
            QCOMPARE(state(1), QString("busy"));
        }
        w.Refresh();
        QCOMPARE(state(1), QString("free"));

        // Search returns at once and keeps running in the background, so the test polls Searching
        // with qWaitFor, which also processes events, for up to 30 s.
        w.Search();
        QVERIFY(w.Searching());
        QVERIFY(QTest::qWaitFor([&w] { return !w.Searching(); }, 30000));
        QVERIFY2(w.Status()->text().startsWith("Found the keypad on COM1"),
                 qPrintable(w.Status()->text()));
        // The port the search found becomes the selected row.
        QCOMPARE(w.Ports()->currentRow(), 0);
        // Save keeps DownloadDelay 20 and COM1's path from the file, sets ComPort to 1, and
        // replaces the written 19200 with the 9600 the search reached the keypad at.
        QVERIFY(w.Save());
        common::ProfileFile saved(iniPath);
        const char* s = "Com Port Configuration";
        QCOMPARE(saved.ReadInteger(s, "ComPort", 0), 1);
        QCOMPARE(saved.ReadString(s, "ComType", ""), std::string("V"));  // the device's letter
        QCOMPARE(saved.ReadInteger(s, "BaudRate", 0), 9600);             // the search's speed
        QCOMPARE(saved.ReadInteger(s, "DownloadDelay", 0), 20);
        QCOMPARE(saved.ReadString("Port Paths", "COM1", ""), sim.sim.Tty());

        // A port picked by hand: its kind comes from its device.
        w.SelectPort(12);
        // COM12 is still saved as V, but COM6 below gets R, and each hand-picked COM number
        // becomes ComPort.
        QVERIFY(w.Save());
        QCOMPARE(common::ProfileFile(iniPath).ReadString(s, "ComType", ""), std::string("V"));
        w.SelectPort(6);
        QVERIFY(w.Save());
        QCOMPARE(common::ProfileFile(iniPath).ReadString(s, "ComType", ""), std::string("R"));
        QCOMPARE(common::ProfileFile(iniPath).ReadInteger(s, "ComPort", 0), 6);
    }

    // The fake device tree stands in for the system's device listing, so identities and by-id
    // names come from it rather than from the machine running the test.
    void showsIdentitiesAndUsesTheStableName() {
        testsupport::FakeDeviceTree tree;
        tree.Workbench();
        testsupport::TempFolder dir;
        const std::string iniPath = dir.File("Kavlo.ini");
        std::ofstream(iniPath) << "; kept\r\n[Com Port Configuration]\r\nComPort=5\r\n";
        ChanfixWindow w(iniPath);
        w.SetInventory(loader::PortInventory(tree.Root()));
        // Column 3 holds the identity, built as description, serial, vendor:product and driver; a
        // port with no device shows an empty cell.
        auto identity = [&w](int com) { return w.Ports()->item(com - 1, 3)->text(); };
        QCOMPARE(identity(5),
                 QString("FTDI FT232R USB UART, serial A10K3XYZ, 0403:6001, ftdi_sio"));
        QCOMPARE(identity(11), QString("Quorvel Brontel 317, serial K00042, 16c0:0483, cdc_acm"));
        QCOMPARE(identity(2), QString());
        // Row 4 is selected because the ini sets ComPort=5.
        QCOMPARE(w.Ports()->currentRow(), 4);
        QVERIFY(w.StableNameButton()->isEnabled());

        // The click writes the by-id path to the file straight away, with no Save call, and leaves
        // ComPort at 5.
        QTest::mouseClick(w.StableNameButton(), Qt::LeftButton);
        const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0";
        common::ProfileFile saved(iniPath);
        QCOMPARE(saved.ReadString("Port Paths", "COM5", ""), byId);
        QCOMPARE(saved.ReadInteger("Com Port Configuration", "ComPort", 0), 5);
        QCOMPARE(w.Ports()->item(4, 1)->text(), QString::fromStdString(byId));
        QCOMPARE(identity(5),
                 QString("FTDI FT232R USB UART, serial A10K3XYZ, 0403:6001, ftdi_sio"));
        // Once COM5 already uses its stable name the button turns off, and COM2, which has no
        // device, never enables it.
        QVERIFY(!w.StableNameButton()->isEnabled());
        w.SelectPort(2);  // nothing there, no stable name
        QVERIFY(!w.StableNameButton()->isEnabled());
    }

    // At its normal size and with a larger font, every column shows: the headers uncut, the
    // path and the identities sharing the room, the state never behind a scroll bar;
    // and every text reads in a light and a dark palette.
    void everyColumnShowsAtAnyFontSize() {
        testsupport::FakeDeviceTree tree;
        tree.Workbench();
        testsupport::TempFolder dir;
        const std::string iniPath = dir.File("Kavlo.ini");
        // A long stable name on COM5, as "Use the stable name" leaves it.
        std::ofstream(iniPath) << "[Com Port Configuration]\r\nComPort=5\r\n[Port Paths]\r\n"
                                  "COM5=/dev/serial/by-id/"
                                  "usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0\r\n";
        // The starting font is kept so that it and the standard palette can be restored at the
        // end, before other tests run.
        const QFont normal = QApplication::font();
        for (const bool dark : {false, true}) {
            for (const double scale : {1.0, 1.6}) {
                QApplication::setPalette(dark ? ui::test::DarkDesktopPalette()
                                              : QApplication::style()->standardPalette());
                QFont font = normal;
                font.setPointSizeF(normal.pointSizeF() * scale);
                QApplication::setFont(font);
                // A new window is built in each of the four palette-and-scale rounds, so its
                // layout is computed under that round's font and palette.
                ChanfixWindow w(iniPath);
                w.SetInventory(loader::PortInventory(tree.Root()));
                w.show();
                QVERIFY(QTest::qWaitForWindowExposed(&w));
                const QString what = QString("scale %1%2").arg(scale).arg(dark ? ", dark" : "");
                QTableWidget* ports = w.Ports();
                QHeaderView* header = ports->horizontalHeader();
                QVERIFY2(!ports->horizontalScrollBar()->isVisible(), qPrintable(what));
                for (int c = 0; c < ports->columnCount(); ++c) {
                    const QString name = ports->horizontalHeaderItem(c)->text();
                    // Each header needs at least its size hint, and each section has to end inside
                    // the viewport, which together with no horizontal scroll bar keeps every
                    // column in view.
                    QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c),
                             qPrintable(what + ": header " + name + " cut"));
                    QVERIFY2(header->sectionViewportPosition(c) + header->sectionSize(c) <=
                                 ports->viewport()->width(),
                             qPrintable(what + ": " + name + " out of view"));
                }
                // The port and its state always whole; the identity too at the normal size.
                for (int c : {0, 2}) {
                    // sizeHintForColumn is protected in QTableView but public in
                    // QAbstractItemView, so the call goes through the base pointer and still
                    // reaches the table's override.
                    QVERIFY2(header->sectionSize(c) >=
                                 static_cast<QAbstractItemView*>(ports)->sizeHintForColumn(c),
                             qPrintable(what));
                }
                // The device path and the identity whole when there is room for both, else
                // each at least its share by what it holds.
                const int room =
                    ports->viewport()->width() - header->sectionSize(0) - header->sectionSize(2);
                // A column's natural width is the larger of what its cells and its header ask for.
                const auto natural = [&](int c) {
                    return std::max(static_cast<QAbstractItemView*>(ports)->sizeHintForColumn(c),
                                    header->sectionSizeHint(c));
                };
                for (int c : {1, 3}) {
                    // Share splits the leftover room by natural width: with room 600 and naturals
                    // 300 and 600, column 1's share is 600*300/900 = 200; the minus one allows for
                    // integer rounding.
                    const int share = room * natural(c) / (natural(1) + natural(3));
                    QVERIFY2(header->sectionSize(c) >= std::min(natural(c), share) - 1,
                             qPrintable(QString("%1: column %2 is %3, share %4")
                                            .arg(what)
                                            .arg(c)
                                            .arg(header->sectionSize(c))
                                            .arg(share)));
                }
                // The viewport has to hold at least sixteen rows at once, so no port row sits
                // behind a vertical scroll.
                QVERIFY2(ports->viewport()->height() >= 16 * ports->rowHeight(0),
                         qPrintable(what + ": not all ports in view"));
                // UnreadableTexts collects every visible text whose contrast fails under the
                // current palette, and an empty list means all of them read.
                const QStringList unreadable = ui::test::UnreadableTexts(&w);
                QVERIFY2(unreadable.isEmpty(), qPrintable(what + ": " + unreadable.join('\n')));
            }
        }
        QApplication::setFont(normal);
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    // Narrower than its columns want, the device path and the identity share the width by
    // what they hold: a long path is not cut to a few letters beside the identities.
    void aLongPathAndTheIdentitiesShareTheWidth() {
        testsupport::FakeDeviceTree tree;
        tree.Workbench();
        testsupport::TempFolder dir;
        const std::string iniPath = dir.File("Kavlo.ini");
        std::ofstream(iniPath) << "[Com Port Configuration]\r\nComPort=1\r\n[Port Paths]\r\n"
                                  "COM1=/tmp/demo.Xhlvmy/home/keypads/the-one-on-the-bench\r\n";
        ChanfixWindow w(iniPath);
        w.SetInventory(loader::PortInventory(tree.Root()));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The window is cut to two thirds of its width and events are processed so that the
        // columns are laid out again before they are measured.
        w.resize(w.width() * 2 / 3, w.height());
        QApplication::processEvents();
        QTableWidget* ports = w.Ports();
        QHeaderView* header = ports->horizontalHeader();
        const auto natural = [&](int c) {
            return std::max(static_cast<QAbstractItemView*>(ports)->sizeHintForColumn(c),
                            header->sectionSizeHint(c));
        };
        const int room =
            ports->viewport()->width() - header->sectionSize(0) - header->sectionSize(2);
        // This check makes sure the two columns really compete for the room, since otherwise the
        // share check below would prove nothing.
        QVERIFY(natural(1) + natural(3) > room);
        const int share = room * natural(1) / (natural(1) + natural(3));
        QVERIFY2(header->sectionSize(1) >= share - 1, qPrintable(QString("path %1 of %2, share %3")
                                                                     .arg(header->sectionSize(1))
                                                                     .arg(room)
                                                                     .arg(share)));
        // The identity column still has to end inside the viewport however much the long path
        // takes.
        QVERIFY(header->sectionViewportPosition(3) + header->sectionSize(3) <=
                ports->viewport()->width());
    }

    void createsTheDataFolder() {
        testsupport::TempFolder dir;
        // None of the folders above Kavlo.ini exist, so Save has to create them before the loader
        // can read COM5 back.
        const std::string iniPath = dir.File("Documents/Quorvel/Padwright317/Kavlo.ini");
        ChanfixWindow w(iniPath);
        w.SelectPort(5);
        QVERIFY(w.Save());
        QCOMPARE(loader::LoadPortSettings(iniPath).ComNumber(), 5);
    }
};

}  // namespace companions::test

// The macro supplies the Qt test's main for this class.
BRONTEL_QT_TEST(companions::test::ChanfixTest);

#include "chanfix_test.moc"
