// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/firmware_capabilities.h"

#include <gtest/gtest.h>

namespace loader {
namespace {

// Each capability at its boundary: the last version byte without it and the first with it.
TEST(FirmwareCapabilities, StartAtTheirVersion) {
    struct Case {
        const char* name;
        bool (*has)(uint8_t);
        uint8_t first;
    };
    const Case cases[] = {
        {"CanErase", CanErase, 0x40},
        {"CanDownloadRom", CanDownloadRom, 0x40},
        {"HasUsbHostMode", HasUsbHostMode, 0x40},
        {"EndsIdentifyWithB", EndsIdentifyWithB, 0x40},
        {"ReportsRomBlank", ReportsRomBlank, 0x50},
        {"HasCdcMode", HasCdcMode, 0x56},
        {"IsV6Hardware", IsV6Hardware, 0x60},
        {"CanConfigureScanner", CanConfigureScanner, 0x62},
        {"CanProgramHighImage", CanProgramHighImage, 0x12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.has(0x00));
        EXPECT_FALSE(c.has(static_cast<uint8_t>(c.first - 1)));
        EXPECT_TRUE(c.has(c.first));
        EXPECT_TRUE(c.has(0xFF));
    }
}

// Bootloader v1.0 is the last of the first generation; v1.1 is not.
TEST(FirmwareCapabilities, FirstBootloaderEndsAtV10) {
    EXPECT_TRUE(IsFirstBootloader(0x00));
    EXPECT_TRUE(IsFirstBootloader(0x10));
    EXPECT_FALSE(IsFirstBootloader(0x11));
}

}  // namespace
}  // namespace loader
