// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/hid_hidapi_backend.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "common/clock.h"
#include "loader/link/hid_link.h"

namespace loader {
namespace {

// A library that cannot be loaded and one that loads without the HID functions must both leave the
// backend unbound, enumeration empty and opens refused, with HidLink turning this into kNoLibrary
// and the unavailable results.
TEST(HidapiBackendTest, MissingLibraryOrFunctionsFailToBindCleanly) {
    // libm loads but has none of the HID functions.
    for (const char* library : {"libbrontel-no-such-hid-library.so.0", "libm.so.6"}) {
        SCOPED_TRACE(library);
        HidapiBackend backend(library);
        EXPECT_FALSE(backend.Bind());
        EXPECT_FALSE(backend.IsBound());
        EXPECT_TRUE(backend.Enumerate(0x16C0, 0x0606).empty());
        EXPECT_FALSE(backend.Open("/dev/hidraw0"));

        common::VirtualClock clock;
        HidLink link(backend, clock);
        EXPECT_FALSE(link.FindHidDevice());
        EXPECT_EQ(link.LastFindStatus(), HidFindStatus::kNoLibrary);
        EXPECT_EQ(link.ReadHidStatus(), std::nullopt);
        EXPECT_EQ(link.EraseUserHid(), HidLink::EraseUserResult::kDeviceNotAvailable);
        EXPECT_EQ(link.EraseRomHid(0x62), HidLink::EraseRomResult::kDeviceNotAvailable);
    }
}

TEST(HidapiBackendTest, InstalledLibraryBindsEnumeratesAndReleases) {
    // The probe only checks that the default library can be loaded; closing it again leaves the
    // real loading to the backend's own Bind.
    void* probe = dlopen(HidapiBackend::kDefaultLibrary, RTLD_NOW | RTLD_LOCAL);
    if (probe == nullptr) {
        GTEST_SKIP() << "hidapi is not installed";
    }
    dlclose(probe);
    HidapiBackend backend;
    // Two rounds check that binding works again after Unbind; the second Bind in each round checks
    // that binding an already bound backend succeeds.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(backend.Bind());
        EXPECT_TRUE(backend.Bind());
        // Whatever is attached; on a build machine usually nothing. Must not crash.
        for (const HidInterfaceInfo& info : backend.Enumerate(0, 0)) {
            EXPECT_FALSE(info.path.empty());
        }
        EXPECT_FALSE(backend.Open(""));
        // Probe returns a nonzero code for a path that cannot be opened.
        EXPECT_NE(backend.Probe("/nonexistent/hidraw"), 0);
        backend.Unbind();
        EXPECT_FALSE(backend.IsBound());
    }
}

}  // namespace
}  // namespace loader
