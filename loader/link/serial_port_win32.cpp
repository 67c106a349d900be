// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/serial_port_win32.h"

#include <windows.h>

#include <cctype>
#include <cerrno>

#include "common/windows_text_win32.h"
#include "loader/link/port_interrupt.h"

namespace loader {

namespace {

// The read time-outs of the protocol: 10 ms per requested byte in total, 100 ms between two
// bytes. The driver returns as soon as the count has arrived.
constexpr DWORD kComReadMsPerByte = 10;
constexpr DWORD kComReadIntervalMs = 100;
// A write that cannot finish in this time is abandoned (where the driver sets no limit of its
// own); the protocol then sees a missing reply instead of hanging on a stuck line.
constexpr DWORD kComWriteStallMs = 2000;
// On Windows the interrupt handler only needs to know that a port is open: the system closes
// the handle, and with it the exclusive open, when the program ends.
constexpr int kOpenPortMark = 1;

// A COM port refuses a second open with ERROR_ACCESS_DENIED: someone else has it.
int OpenErrno(DWORD error) {
    return error == ERROR_ACCESS_DENIED ? EBUSY : common::ErrnoFromWindowsError(error);
}

// Errors that say the device has gone while it was open.
bool IsHangUp(DWORD error) {
    return error == ERROR_NOT_READY || error == ERROR_DEVICE_REMOVED ||
           error == ERROR_BAD_COMMAND || error == ERROR_GEN_FAILURE ||
           error == ERROR_OPERATION_ABORTED || error == ERROR_ACCESS_DENIED;
}

HANDLE OpenExclusive(const std::string& path, DWORD& error) {
    HANDLE h = CreateFileW(common::Widen(Win32SerialPort::DeviceName(path)).c_str(),
                           GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    error = h == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    return h;
}

// The line as the protocol needs it: the settings' baud rate and word format (the parity and
// stop-bit codes are Windows' own), no flow control of any kind, DTR and RTS held off. The
// results are not examined: a driver that refuses a part (a pseudo-terminal under Wine has no
// modem lines) still carries the bytes.
void ConfigureLine(HANDLE h, const LineSettings& settings) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (GetCommState(h, &dcb)) {
        dcb.BaudRate = static_cast<DWORD>(settings.baudRate);
        dcb.ByteSize = static_cast<BYTE>(settings.dataBits == 7 ? 7 : 8);
        dcb.Parity = static_cast<BYTE>(settings.parity);
        dcb.StopBits = static_cast<BYTE>(settings.stopBits);
        dcb.fBinary = TRUE;
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDtrControl = DTR_CONTROL_DISABLE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fTXContinueOnXoff = FALSE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        dcb.fErrorChar = FALSE;
        dcb.fNull = FALSE;
        dcb.fRtsControl = RTS_CONTROL_DISABLE;
        dcb.fAbortOnError = FALSE;
        SetCommState(h, &dcb);
    }
    EscapeCommFunction(h, CLRDTR);
    EscapeCommFunction(h, CLRRTS);

    COMMTIMEOUTS timeouts{};
    if (GetCommTimeouts(h, &timeouts)) {
        timeouts.ReadIntervalTimeout = kComReadIntervalMs;
        timeouts.ReadTotalTimeoutMultiplier = kComReadMsPerByte;
        timeouts.ReadTotalTimeoutConstant = 0;
        if (timeouts.WriteTotalTimeoutMultiplier == 0 && timeouts.WriteTotalTimeoutConstant == 0) {
            timeouts.WriteTotalTimeoutConstant = kComWriteStallMs;
        }
        SetCommTimeouts(h, &timeouts);
    }
}

}  // namespace

std::string Win32SerialPort::DeviceName(const std::string& path) {
    std::string digits = path;
    if (digits.size() > 3 && (digits[0] == 'C' || digits[0] == 'c') &&
        (digits[1] == 'O' || digits[1] == 'o') && (digits[2] == 'M' || digits[2] == 'm')) {
        digits = digits.substr(3);
    }
    const bool number = !digits.empty() && digits.size() <= 3 &&
                        digits.find_first_not_of("0123456789") == std::string::npos;
    return number ? "\\\\.\\COM" + digits : path;
}

Win32SerialPort::~Win32SerialPort() {
    Close();
}

SerialPort::OpenResult Win32SerialPort::Open(const std::string& path,
                                             const LineSettings& settings) {
    if (handle_ != nullptr) {
        lastOpenError_ = EBUSY;
        return OpenResult::kCannotOpen;
    }
    DWORD error = ERROR_SUCCESS;
    HANDLE h = OpenExclusive(path, error);
    if (h == INVALID_HANDLE_VALUE) {
        lastOpenError_ = OpenErrno(error);
        return OpenResult::kCannotOpen;
    }
    if (GetFileType(h) != FILE_TYPE_CHAR) {
        CloseHandle(h);
        lastOpenError_ = ENOTTY;
        return OpenResult::kNotCharDevice;
    }
    lastOpenError_ = 0;
    RegisterOpenPort(kOpenPortMark);
    ConfigureLine(h, settings);
    PurgeComm(h, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
    handle_ = h;
    hungUp_ = false;
    return OpenResult::kOpened;
}

void Win32SerialPort::Close() {
    if (handle_ != nullptr) {
        CloseHandle(static_cast<HANDLE>(handle_));
        UnregisterOpenPort(kOpenPortMark);
        handle_ = nullptr;
    }
}

bool Win32SerialPort::Probe(const std::string& path) {
    DWORD error = ERROR_SUCCESS;
    HANDLE h = OpenExclusive(path, error);
    if (h == INVALID_HANDLE_VALUE) {
        lastOpenError_ = OpenErrno(error);
        return false;
    }
    const bool isCharDevice = GetFileType(h) == FILE_TYPE_CHAR;
    CloseHandle(h);
    lastOpenError_ = isCharDevice ? 0 : ENOTTY;
    return isCharDevice;
}

int Win32SerialPort::Read(uint8_t* buffer, int count) {
    if (handle_ == nullptr || count <= 0 || hungUp_) {
        return 0;
    }
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(handle_), buffer, static_cast<DWORD>(count), &got, nullptr)) {
        hungUp_ = IsHangUp(GetLastError());
        return static_cast<int>(got);
    }
    return static_cast<int>(got);
}

void Win32SerialPort::Write(const uint8_t* data, int count) {
    if (handle_ == nullptr || hungUp_) {
        return;
    }
    int done = 0;
    while (done < count) {
        DWORD n = 0;
        if (!WriteFile(static_cast<HANDLE>(handle_), data + done, static_cast<DWORD>(count - done),
                       &n, nullptr)) {
            // Where Windows (and Wine on a pseudo-terminal) reports an unplugged device.
            hungUp_ = IsHangUp(GetLastError());
            return;
        }
        if (n == 0) {
            return;  // the write time-out passed: stuck
        }
        done += static_cast<int>(n);
    }
}

void Win32SerialPort::Purge() {
    if (handle_ != nullptr) {
        PurgeComm(static_cast<HANDLE>(handle_),
                  PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
    }
}

void Win32SerialPort::Flush() {
    if (handle_ != nullptr) {
        FlushFileBuffers(static_cast<HANDLE>(handle_));
    }
}

}  // namespace loader
