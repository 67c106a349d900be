// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/link_fakes/hid_fake_backend.h"

#include <algorithm>
#include <cerrno>

namespace testsupport {

using loader::HidInterfaceInfo;
using loader::HidReport;
using loader::kHidReportSize;

// Returns the path unchanged, so a test can add a device and pass its path on in one expression;
// duplicate paths are kept as separate interfaces.
std::string FakeHidBackend::AddDevice(const std::string& path, uint16_t vendorId,
                                      uint16_t productId) {
    interfaces.push_back({path, vendorId, productId});
    return path;
}

// Without a clock every event gets time 0, so the timings of a clockless fake carry no
// information.
void FakeHidBackend::Record(Event::Kind kind, const std::string& path, const HidReport& report) {
    events.push_back({kind, clock_ != nullptr ? clock_->NowMs() : 0, path, report});
}

// An entry in openErrors wins over presence: mapping an unlisted path to 0 lets it open, and
// mapping a listed one to an errno makes it fail. Otherwise a listed path opens and any other
// gives ENOENT.
int FakeHidBackend::OpenError(const std::string& path) const {
    const auto it = openErrors.find(path);
    if (it != openErrors.end()) {
        return it->second;
    }
    const bool present = std::any_of(interfaces.begin(), interfaces.end(),
                                     [&](const HidInterfaceInfo& i) { return i.path == path; });
    return present ? 0 : ENOENT;
}

std::vector<HidReport> FakeHidBackend::SentReports() const {
    std::vector<HidReport> reports;
    for (const Event& e : events) {
        if (e.kind == Event::kSet) {
            reports.push_back(e.report);
        }
    }
    return reports;
}

// Each report carries its data length in byte 1 and its data from byte 2. The length is clamped to
// the room left, so a bad length cannot read past the report. For example, r[1] = 3 adds r[2],
// r[3] and r[4].
std::vector<uint8_t> FakeHidBackend::SentBytes() const {
    std::vector<uint8_t> bytes;
    for (const HidReport& r : SentReports()) {
        const int count = std::min<int>(r[1], kHidReportSize - 2);
        bytes.insert(bytes.end(), r.begin() + 2, r.begin() + 2 + count);
    }
    return bytes;
}

int FakeHidBackend::Count(Event::Kind kind) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [&](const Event& e) { return e.kind == kind; }));
}

// A second Bind succeeds without a second kBind event, so Count(kBind) counts real bindings only.
bool FakeHidBackend::Bind() {
    if (bound_) {
        return true;
    }
    if (!libraryPresent) {
        return false;
    }
    bound_ = true;
    Record(Event::kBind);
    return true;
}

void FakeHidBackend::Unbind() {
    if (!bound_) {
        return;
    }
    // Releasing the library while a handle is still open is recorded as a lifetime error, even
    // though the handle stays open.
    handleOutlivedLibrary |= open_;
    bound_ = false;
    Record(Event::kUnbind);
}

// Returns nothing while unbound, like a backend without its library.
std::vector<HidInterfaceInfo> FakeHidBackend::Enumerate(uint16_t, uint16_t) {
    // Unfiltered, so the caller's own id check is exercised.
    return bound_ ? interfaces : std::vector<HidInterfaceInfo>{};
}

int FakeHidBackend::Probe(const std::string& path) {
    // Each device call below first flags use without a bound library. It then records the call,
    // even when the call fails.
    handleOutlivedLibrary |= !bound_;
    Record(Event::kProbe, path);
    return OpenError(path);
}

bool FakeHidBackend::Open(const std::string& path) {
    handleOutlivedLibrary |= !bound_;
    Record(Event::kOpen, path);
    // A second Open is recorded but refused, and leaves lastOpenError_ and the open path as they
    // were.
    if (open_) {
        return false;
    }
    lastOpenError_ = OpenError(path);
    open_ = lastOpenError_ == 0;
    openPath_ = open_ ? path : std::string();
    return open_;
}

void FakeHidBackend::Close() {
    if (!open_) {
        return;
    }
    handleOutlivedLibrary |= !bound_;
    Record(Event::kClose);
    open_ = false;
    openPath_.clear();
}

bool FakeHidBackend::SetFeature(const HidReport& report) {
    handleOutlivedLibrary |= !bound_;
    Record(Event::kSet, {}, report);
    // The counter advances on every call, open or not, so failSetFeatureAt is a zero-based call
    // index. The default of -1 never matches.
    const bool fail = setCalls_++ == failSetFeatureAt;
    return open_ && !fail;
}

bool FakeHidBackend::GetFeature(HidReport& report) {
    handleOutlivedLibrary |= !bound_;
    Record(Event::kGet);
    // The kGet event is recorded before this check, so refused reads still show up in the event
    // order.
    if (!open_ || failGetFeature) {
        return false;
    }
    report = statusReport;
    return true;
}

}  // namespace testsupport
