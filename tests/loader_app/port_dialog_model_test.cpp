// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/port_dialog_model.h"

#include <gtest/gtest.h>

namespace loader {
namespace {

// Each row gives settings in, the list indexes they should show, and what OK saves from that
// selection.
TEST(PortDialogModelTest, SettingsToListsAndBack) {
    struct Case {
        int comPort, baud, dataBits, stopBits, parity;
        int portIndex, baudIndex, dataBitsIndex, stopBitsIndex;
        int savedComPort, savedBaud;
    };
    // Indexes are zero-based. COM n sits at n-1; 1200 baud is at 0, 9600 at 3 and 115200 at 7; 7
    // data bits are at 0 and 8 at 1.
    const Case cases[] = {
        // ComPort 0 shows COM1 and is saved as 1 only by OK.
        {0, 9600, 8, kOneStopBit, kParityNone, 0, 3, 1, 0, 1, 9600},
        {16, 115200, 7, kTwoStopBits, kParityMark, 15, 7, 0, 1, 16, 115200},
        {5, 1200, 8, kOneStopBit, kParitySpace, 4, 0, 1, 0, 5, 1200},
        // A rate outside the list shows 9600, which OK then saves.
        {2, 14400, 8, kOneStopBit, kParityOdd, 1, 3, 1, 0, 2, 9600},
        // A port above the list gets an item of its own and is kept.
        {23, 9600, 8, kOneStopBit, kParityNone, 16, 3, 1, 0, 23, 9600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comPort);
        PortSettings settings;
        settings.SetComPort(c.comPort);
        settings.BaudRate = c.baud;
        settings.DataBits = c.dataBits;
        settings.StopBits = c.stopBits;
        settings.Parity = c.parity;
        PortDialogSelection s = SelectionFromSettings(settings);
        EXPECT_EQ(s.portIndex, c.portIndex);
        EXPECT_EQ(s.baudIndex, c.baudIndex);
        // The parity index equals the parity value itself.
        EXPECT_EQ(s.parityIndex, c.parity);
        EXPECT_EQ(s.dataBitsIndex, c.dataBitsIndex);
        EXPECT_EQ(s.stopBitsIndex, c.stopBitsIndex);
        // The item at the chosen index must name the port OK will save, extra item included; for
        // example COM23 sits at index 16.
        EXPECT_EQ(PortItems(s.extraComPort).at(s.portIndex),
                  "COM" + std::to_string(c.savedComPort));

        PortSettings saved;
        // Applied to a fresh PortSettings, so every saved field comes from the selection alone.
        ApplySelection(s, saved);
        EXPECT_EQ(saved.ComNumber(), c.savedComPort);
        EXPECT_EQ(saved.BaudRate, c.savedBaud);
        EXPECT_EQ(saved.DataBits, c.dataBits);
        EXPECT_EQ(saved.StopBits, c.stopBits);
        EXPECT_EQ(saved.Parity, c.parity);
    }
}

TEST(PortDialogModelTest, DefaultsAreCom1At9600EightNoneOne) {
    PortSettings settings;
    settings.SetComPort(30);
    settings.BaudRate = 57600;
    settings.DataBits = 7;
    settings.StopBits = kTwoStopBits;
    settings.Parity = kParityEven;
    settings.bBrontelK = true;
    // DefaultSelection(30) resets every line setting to COM1, 9600, 8 bits, no parity and one stop
    // bit, but bBrontelK keeps its value.
    ApplySelection(DefaultSelection(30), settings);
    EXPECT_EQ(settings.ComNumber(), 1);
    EXPECT_EQ(settings.BaudRate, 9600);
    EXPECT_EQ(settings.DataBits, 8);
    EXPECT_EQ(settings.StopBits, kOneStopBit);
    EXPECT_EQ(settings.Parity, kParityNone);
    EXPECT_TRUE(settings.bBrontelK);
}

}  // namespace
}  // namespace loader
