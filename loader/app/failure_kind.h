// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace loader {

// What kind of thing stopped a command, for a script to sort failures by without reading
// their words. The names are kavlo-cli's "errorKind" values; the list is short and fixed
// (docs/cli.md lists it), so a new failure takes the closest kind rather than a new one.
enum class FailureKind {
    kNone,
    kUsage,           // a command line that cannot be run
    kFile,            // a file that is missing, unreadable, too big or of no known kind
    kPortMissing,     // the port is not there (no device node, no path for its COM number)
    kPortBusy,        // another program holds the port
    kPermission,      // the system refuses this user the port (or the USB device)
    kNoKeypad,        // the port opened, but no keypad answered
    kSeveralKeypads,  // --port auto or usb:... found more than one
    kIdentification,  // a keypad answered, but not with all it should
    kRefusedByCheck,  // the file does not suit the keypad, or is not whole: nothing sent
    kCancelled,       // a question was answered with Cancel
    kTransfer,        // the transfer (or erase) started and failed, the line dropped too
    kInterrupted,     // Ctrl+C or SIGTERM ended it
    kUnitsFailed,     // download --repeat: one keypad or more failed
    kFailed,          // anything else
};

// "port-busy" and so on; "" for kNone.
constexpr const char* FailureKindName(FailureKind kind) {
    switch (kind) {
        case FailureKind::kNone:
            return "";
        case FailureKind::kUsage:
            return "usage";
        case FailureKind::kFile:
            return "file";
        case FailureKind::kPortMissing:
            return "port-missing";
        case FailureKind::kPortBusy:
            return "port-busy";
        case FailureKind::kPermission:
            return "permission";
        case FailureKind::kNoKeypad:
            return "no-keypad";
        case FailureKind::kSeveralKeypads:
            return "several-keypads";
        case FailureKind::kIdentification:
            return "identification";
        case FailureKind::kRefusedByCheck:
            return "refused-by-check";
        case FailureKind::kCancelled:
            return "cancelled";
        case FailureKind::kTransfer:
            return "transfer";
        case FailureKind::kInterrupted:
            return "interrupted";
        case FailureKind::kUnitsFailed:
            return "units-failed";
        case FailureKind::kFailed:
            return "failed";
    }
    return "failed";
}

}  // namespace loader
