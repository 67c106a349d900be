// SPDX-License-Identifier: GPL-3.0-or-later
// The words for the numbered results of the serial operations: which step stopped and why.
#include <string>

#include "loader/link/block_transfer.h"
#include "loader/link/device_protocol.h"
#include "loader/link/firmware_upgrade.h"
#include "loader/link/rom_download.h"
#include "loader/link/scanner_transfer.h"
#include "loader/link/user_image_download.h"

namespace loader {

namespace {

// The reason for every result that says the port did not open.
const char* kPortNotOpened = "the port could not be opened";

// A default DeviceResult means success; each DescribeResult overload returns it for its zero
// value.
DeviceResult Ok() {
    return {};
}

DeviceResult NotOpened(int number) {
    // The step is "open". SerialDeviceLink::Explained later swaps this reason for the system's
    // error when the result reports the port as not available.
    return {number, "open", kPortNotOpened};
}

// A number the operation does not define: say so rather than invent a meaning.
DeviceResult Unknown(int number) {
    // The step is left empty because no step is known for an unlisted number.
    return {number, "", "the operation failed with error " + std::to_string(number)};
}

// The step of a flash block transfer and what the device did there.
struct BlockStep {
    // The BlockResult value the row describes.
    int code;
    const char* step;
    const char* what;
};

// No row has code 6, so a BlockResult of 6, or any code above 10, is reported through Unknown.
constexpr BlockStep kBlockSteps[] = {
    {1, "erase", "refused to erase the block"},
    {2, "erase", "did not answer the block erase"},
    {3, "load", "refused the block's data"},
    {4, "load", "did not answer after the block's data"},
    {5, "read back", "did not read the block back correctly in three attempts"},
    {7, "program", "refused to program the block"},
    {8, "program", "did not answer the block programming"},
    {9, "confirm", "refused to confirm the block"},
    {10, "confirm", "did not answer the block confirmation"},
};

// A linear search of the table; it returns nullptr for any code the table does not list.
const BlockStep* FindBlockStep(int code) {
    for (const BlockStep& s : kBlockSteps) {
        if (s.code == code) {
            return &s;
        }
    }
    return nullptr;
}

// Called only with multiples of 1000 from 1000 to 12000. The default covers the key data bases
// 4000 to 11000: 6000 gives (6000 - 4000) / 1000 + 1 = 3, "block 3 of 8", matching
// RomSectionFailure's 4000 + 1000 x (k - 1).
std::string RomSectionName(int base) {
    switch (base) {
        case 1000:
            return "advanced properties";
        case 2000:
            return "ROM NV properties";
        case 3000:
            return "ROM key attributes";
        case 12000:
            return "ROM screen data";
        default:
            return "ROM key data, block " + std::to_string((base - 4000) / 1000 + 1) + " of 8";
    }
}

}  // namespace

DeviceResult DescribeResult(BlockResult result) {
    const int number = static_cast<int>(result);
    if (number == 0) {
        return Ok();
    }
    const BlockStep* step = FindBlockStep(number);
    if (step == nullptr) {
        return Unknown(number);
    }
    // Code 3, for example, gives step "load" with the reason "the device refused the block's
    // data".
    return {number, step->step, std::string("the device ") + step->what};
}

DeviceResult DescribeResult(UserDownloadResult result) {
    switch (result) {
        case UserDownloadResult::kOk:
            return Ok();
        case UserDownloadResult::kPortNotAvailable:
            // These numbers are written out here rather than taken from the enumerators, so the
            // reported number need not equal the enum's value.
            return NotOpened(-1);
        case UserDownloadResult::kNoEcho:
            return {1, "echo", "the device stopped echoing the bytes sent"};
        case UserDownloadResult::kWrongEcho:
            return {20, "echo", "the device echoed a byte other than the one sent"};
    }
    // Reached only for a value that none of the cases names.
    return Unknown(static_cast<int>(result));
}

DeviceResult DescribeResult(RomDownloadResult result) {
    const int number = static_cast<int>(result);
    if (number == 0) {
        return Ok();
    }
    if (number == -1) {
        return NotOpened(-1);
    }
    // Integer division splits a result into section and block code: 6005 gives base 6000 and code
    // 5, which reads "ROM key data, block 3 of 8: read back".
    const int base = number / 1000 * 1000;
    const BlockStep* step = FindBlockStep(number % 1000);
    // A base outside the sections, or a remainder missing from the block table, is reported as
    // unknown: 4006 has no block code 6, and 13001 is past the screens.
    if (base < 1000 || base > 12000 || step == nullptr) {
        return Unknown(number);
    }
    const std::string section = RomSectionName(base);
    // The step names the section as well, so 2003 reads "ROM NV properties: load" and "the device
    // refused the block's data of the ROM NV properties".
    return {number, section + ": " + step->step,
            std::string("the device ") + step->what + " of the " + section};
}

DeviceResult DescribeResult(UpgradeResult result) {
    const int number = static_cast<int>(result);
    switch (result) {
        case UpgradeResult::kOk:
            return Ok();
        case UpgradeResult::kPortNotAvailable:
            return NotOpened(number);
        case UpgradeResult::kReopenFailed:
            return {number, "reopen", "the port did not open again at 115200 baud"};
        case UpgradeResult::kBootloaderTooOld:
            return {number, "bootloader version",
                    "the image needs bootloader v1.20 or later; the device's is older"};
        case UpgradeResult::kEnterRefused:
            return {number, "enter bootloader", "the device refused to enter its bootloader"};
        case UpgradeResult::kEnterNoAnswer:
            return {number, "enter bootloader",
                    "the device did not answer the enter-bootloader command"};
        case UpgradeResult::kNotBootloader:
            return {number, "identify bootloader",
                    "after the speed change the device does not identify as its bootloader"};
        case UpgradeResult::kEraseRefused:
            return {number, "erase flash", "the bootloader refused to erase the flash"};
        case UpgradeResult::kEraseNoAnswer:
            return {number, "erase flash", "the bootloader did not answer the flash erase"};
        case UpgradeResult::kBlockFailedEraseRefused:
            return {number, "program flash", "a block failed, and the recovery erase was refused"};
        case UpgradeResult::kBlockFailedErased:
            return {number, "program flash",
                    "a block failed; the flash was erased again to recover"};
        case UpgradeResult::kBlockFailedEraseNoAnswer:
            return {number, "program flash",
                    "a block failed, and the recovery erase was not answered"};
        case UpgradeResult::kSpeedRefused:
            return {number, "speed change", "the device refused the change to 115200 baud"};
        case UpgradeResult::kSpeedNoAnswer:
            return {number, "speed change", "the device did not answer the change to 115200 baud"};
    }
    // Reached only for a value cast into UpgradeResult that no case lists.
    return Unknown(number);
}

DeviceResult DescribeResult(ScannerResult result) {
    const int number = static_cast<int>(result);
    switch (result) {
        case ScannerResult::kOk:
            return Ok();
        case ScannerResult::kPortNotAvailable:
            return NotOpened(number);
        case ScannerResult::kDataRefused:
            return {number, "send", "the device refused the scanner data"};
        case ScannerResult::kDataNoAnswer:
            return {number, "send", "the device did not answer the scanner data"};
        case ScannerResult::kShortReadBack:
            return {number, "read back", "the scanner data read back short"};
        case ScannerResult::kReadBackDiffers:
            return {number, "read back", "the scanner data read back differs from what was sent"};
        case ScannerResult::kBurnRefused:
            return {number, "burn", "the device refused to burn the scanner settings"};
        case ScannerResult::kBurnNoAnswer:
            return {number, "burn", "the device did not answer the burn command"};
    }
    return Unknown(number);
}

DeviceResult DescribeResult(EraseResult result) {
    const int number = static_cast<int>(result);
    switch (result) {
        case EraseResult::kOk:
            return Ok();
        case EraseResult::kPortNotAvailable:
            return NotOpened(number);
        case EraseResult::kRefused:
            return {number, "erase", "the device refused the erase or reported it failed"};
        case EraseResult::kNoAnswer:
            return {number, "erase", "the device did not answer the erase"};
    }
    // The same for EraseResult values outside the four listed cases.
    return Unknown(number);
}

}  // namespace loader
