// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>
// After windows.h:
#include <cfgmgr32.h>
#include <setupapi.h>

#include <algorithm>
#include <map>

#include "common/windows_text_win32.h"
#include "loader/link/com_port_path.h"
#include "loader/link/port_inventory.h"

namespace loader {

namespace {

// GUID_DEVINTERFACE_HID of hidclass.h.
const GUID kHidInterface = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
// GUID_DEVCLASS_PORTS of devguid.h: COM and LPT ports.
const GUID kPortsClass = {
    0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// "COM7" -> 7; 0 for anything else.
int ComNumber(const std::string& name) {
    // Accepts "COM" in any case followed by 1 to 3 digits only: "com12" gives 12, while "COM",
    // "COM1A" and "\\.\COM12" give 0. Because only digits remain, stoi cannot throw here.
    if (name.size() < 4 || name.size() > 6 || _strnicmp(name.c_str(), "COM", 3) != 0 ||
        name.find_first_not_of("0123456789", 3) != std::string::npos) {
        return 0;
    }
    return std::stoi(name.substr(3));
}

// The COM names the system lists: HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, one value per port
// whose data is its name.
std::vector<std::string> SerialCommNames() {
    // Only each value's data, the port name, is used; the value names are ignored. A key that
    // cannot be opened gives an empty list.
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return names;
    }
    // Enumerates by index until ERROR_NO_MORE_ITEMS. The sizes are reset on each pass because
    // RegEnumValueW overwrites them. A value whose data does not fit in 64 characters fails and is
    // skipped, as is any non-string value.
    for (DWORD index = 0;; ++index) {
        wchar_t valueName[256];
        DWORD nameSize = sizeof valueName / sizeof valueName[0];
        wchar_t data[64];
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        const LONG rc = RegEnumValueW(key, index, valueName, &nameSize, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data), &dataSize);
        if (rc == ERROR_NO_MORE_ITEMS) {
            break;
        }
        if (rc != ERROR_SUCCESS || type != REG_SZ) {
            continue;
        }
        // Registry strings need not end in a null, so the length is bounded by the returned byte
        // count. For 10 bytes of "COM3\0" the bound is 5 characters and the length is 4.
        const size_t length = wcsnlen(data, dataSize / sizeof(wchar_t));
        names.push_back(common::Narrow(data, length));
    }
    RegCloseKey(key);
    return names;
}

// Empty when the property is missing, does not fit in 512 wide characters, or is not a plain
// string.
std::string DeviceProperty(HDEVINFO list, SP_DEVINFO_DATA& device, DWORD property) {
    wchar_t text[512];
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(list, &device, property, &type,
                                           reinterpret_cast<BYTE*>(text), sizeof text, nullptr) ||
        type != REG_SZ) {
        return {};
    }
    return common::Narrow(text, wcsnlen(text, sizeof text / sizeof text[0]));
}

std::string InstanceId(DEVINST instance) {
    wchar_t id[MAX_DEVICE_ID_LEN];
    if (CM_Get_Device_IDW(instance, id, MAX_DEVICE_ID_LEN, 0) != CR_SUCCESS) {
        return {};
    }
    return common::Narrow(id, wcsnlen(id, MAX_DEVICE_ID_LEN));
}

// What SetupAPI knows of the ports present, by COM name: the driver (its service) and, for a
// USB device, its identity. A port of a composite device (a CDC interface: ...&MI_00) takes
// its serial number from the USB device above it.
std::map<std::string, SerialDeviceInfo> PortDetails() {
    // Keyed by each present Ports-class device's PortName. SerialDevices looks up only the names
    // SERIALCOMM lists, so other entries go unused.
    std::map<std::string, SerialDeviceInfo> details;
    HDEVINFO list = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (list == INVALID_HANDLE_VALUE) {
        return details;
    }
    // The same SP_DEVINFO_DATA is reused for every index; cbSize must be set before the first
    // SetupDiEnumDeviceInfo call.
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(list, index, &device); ++index) {
        // PortName is read from the device's hardware registry key. A device whose key cannot be
        // opened, or that has no string PortName, is skipped.
        HKEY key = SetupDiOpenDevRegKey(list, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE) {
            continue;
        }
        wchar_t portName[64];
        DWORD size = sizeof portName;
        DWORD type = 0;
        const bool named =
            RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(portName),
                             &size) == ERROR_SUCCESS &&
            type == REG_SZ;
        RegCloseKey(key);
        if (!named) {
            continue;
        }
        SerialDeviceInfo info;
        info.name = common::Narrow(portName, wcsnlen(portName, size / sizeof(wchar_t)));
        info.driver = DeviceProperty(list, device, SPDRP_SERVICE);
        std::string id = InstanceId(device.DevInst);
        info.usb = UsbIdentityFromInstanceId(id);
        DEVINST parent = 0;
        // The serial is empty when the instance id's last part is system-made, as for a composite
        // interface. The parent's instance id then supplies it, provided that id yields an
        // identity.
        if (info.usb && info.usb->serial.empty() &&
            CM_Get_Parent(&parent, device.DevInst, 0) == CR_SUCCESS) {
            if (const auto above = UsbIdentityFromInstanceId(InstanceId(parent))) {
                info.usb->serial = above->serial;
            }
        }
        // Names are filled only for USB ports. The friendly name is preferred, and the device
        // description is used when there is none.
        if (info.usb) {
            info.usb->manufacturer = DeviceProperty(list, device, SPDRP_MFG);
            info.usb->product = DeviceProperty(list, device, SPDRP_FRIENDLYNAME);
            if (info.usb->product.empty()) {
                info.usb->product = DeviceProperty(list, device, SPDRP_DEVICEDESC);
            }
        }
        // A second device with the same PortName replaces the first.
        details[info.name] = std::move(info);
    }
    SetupDiDestroyDeviceInfoList(list);
    return details;
}

}  // namespace

// No root applies on Windows; a COM name is returned as given.
std::string PortInventory::Resolve(const std::string& systemPath) const {
    return systemPath;  // a COM name is the port itself
}

// Produces one entry per SERIALCOMM name, merged with PortDetails by exact, case-sensitive name. A
// name with no details is still listed, with only its name, path and COM number.
std::vector<SerialDeviceInfo> PortInventory::SerialDevices() const {
    std::map<std::string, SerialDeviceInfo> details = PortDetails();
    std::vector<SerialDeviceInfo> devices;
    for (const std::string& name : SerialCommNames()) {
        const int n = ComNumber(name);
        SerialDeviceInfo info;
        if (auto it = details.find(name); it != details.end()) {
            info = it->second;
        }
        // Set again so that entries without details also carry their name.
        info.name = name;
        info.path = n > 0 ? WindowsComPortName(n) : name;
        // Only the port's own number is added here; MapComPorts adds the numbers that "Port Paths"
        // maps to it.
        if (n > 0) {
            info.comPorts.push_back(n);
        }
        devices.push_back(std::move(info));
    }
    SortByName(devices);
    return devices;
}

std::vector<HidKeypadInfo> PortInventory::HidKeypads(uint16_t vendorId, uint16_t productId) const {
    std::vector<HidKeypadInfo> keypads;
    HDEVINFO list = SetupDiGetClassDevsW(&kHidInterface, nullptr, nullptr,
                                         DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (list == INVALID_HANDLE_VALUE) {
        return keypads;
    }
    SP_DEVICE_INTERFACE_DATA item{};
    item.cbSize = sizeof item;
    for (DWORD index = 0; SetupDiEnumDeviceInterfaces(list, nullptr, &kHidInterface, index, &item);
         ++index) {
        DWORD size = 0;
        // This first call has no buffer and only reports the size it needs, so its failure is
        // expected.
        SetupDiGetDeviceInterfaceDetailW(list, &item, nullptr, 0, &size, nullptr);
        // A size smaller than the fixed structure means the query returned nothing usable.
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
            continue;
        }
        // The buffer is sized in bytes for the variable-length path. cbSize must still hold the
        // fixed structure size, not the buffer size.
        std::string buffer(size, '\0');
        auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buffer.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        if (!SetupDiGetDeviceInterfaceDetailW(list, &item, detail, size, nullptr, &device)) {
            continue;
        }
        // \\?\hid#vid_16c0&pid_0606#...: the ids are in the interface's path.
        const std::string path = common::Narrow(detail->DevicePath, wcslen(detail->DevicePath));
        // The vendor and product ids parsed from the interface path decide whether the device
        // matches.
        const auto usb = UsbIdentityFromInstanceId(path);
        if (!usb || usb->vendorId != vendorId || usb->productId != productId) {
            continue;
        }
        HidKeypadInfo keypad;
        keypad.path = path;
        keypad.usb = *usb;
        // Any serial parsed from the interface path is dropped; only the parent device's instance
        // id supplies one.
        keypad.usb.serial.clear();
        DEVINST parent = 0;
        if (CM_Get_Parent(&parent, device.DevInst, 0) == CR_SUCCESS) {
            if (const auto above = UsbIdentityFromInstanceId(InstanceId(parent))) {
                keypad.usb.serial = above->serial;
            }
        }
        // The product text is always the device description, empty when the system has none.
        keypad.usb.product = DeviceProperty(list, device, SPDRP_DEVICEDESC);
        keypads.push_back(std::move(keypad));
    }
    SetupDiDestroyDeviceInfoList(list);
    return keypads;
}

}  // namespace loader
