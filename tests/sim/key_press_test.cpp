// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated keypad typing a key's macro from its user image, and the control commands
// that press keys.
#include <gtest/gtest.h>

#include "editor/files/download_file.h"
#include "editor/model/macro_entry.h"
#include "sim/control_commands.h"
#include "sim/key_commands.h"
#include "sim/key_press.h"
#include "sim_test_util.h"
#include "tests/support/model/macro_entries.h"

namespace sim::test {
namespace {

using editor::test::SetMacro;

// Sets the macro of key, level to entries.
std::vector<uint8_t> ExportedImage(const editor::TKeypadClass& model) {
    editor::TKeypadClass copy = model;
    copy.ComputeLevelSwitchSlots();
    return editor::BuildUserImage(copy);
}

std::string Typed(const KeyPressOutput& out) {
    std::string text;
    for (const TypedByte& t : out.bytes) {
        if (t.pauseBeforeMs != 0) {
            text += "[" + std::to_string(t.pauseBeforeMs) + "]";
        }
        text += static_cast<char>(t.byte);
    }
    return text;
}

TEST(KeyPress, TypesTheMacroWithItsPacingAndDelays) {
    editor::TKeypadClass model;
    model.SetCharacterPacing(4);
    // A, 200 ms, LED on, beep, "@", CR
    ASSERT_TRUE(SetMacro(model, 0, 0,
                         {'A', editor::MakeDelay(50), editor::kLedOn, editor::MakeBeep(5),
                          editor::kEscapedAtSign, '\r'}));
    ASSERT_TRUE(SetMacro(model, 23, 1, {'z', editor::MakeDelay(1), editor::MakeDelay(2), 'y'}));
    // A macro of 99 bytes is stored with its closing 0; 100 bytes without.
    model.SetKey(5);
    model.SetLevel(0);
    for (int32_t i = 0, p = 0; i < 99; ++i) {
        model.InsertByte(p, 'a' + i % 26);
    }
    model.SetKey(6);
    for (int32_t i = 0, p = 0; i < 100; ++i) {
        model.InsertByte(p, 'b');
    }
    const auto image = ExportedImage(model);

    EXPECT_EQ(Typed(PlayKey(image, 0, 0)), "A[204]@[4]\r");
    EXPECT_EQ(Typed(PlayKey(image, 23, 1)), "z[16]y");
    EXPECT_EQ(PlayKey(image, 5, 0).bytes.size(), 99u);
    EXPECT_EQ(PlayKey(image, 6, 0).bytes.size(), 100u);
    auto empty = PlayKey(image, 0, 1);
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.bytes.empty());
}

TEST(KeyPress, ReadsMacrosUnderTheImagesCommandPrefix) {
    // The editor writes its prefix as the record lead.
    editor::TKeypadClass model;
    model.SetCmdPrefix(0x7E);
    model.SetCharacterPacing(0);
    ASSERT_TRUE(SetMacro(model, 2, 0, {'a', editor::MakeDelay(25), '@', 0x7E, 'b'}));
    EXPECT_EQ(Typed(PlayKey(ExportedImage(model), 2, 0)), "a[100]@~b");

    // The loader's conversion leads with 40h and puts the prefix at offset 15.
    Bytes image = B({0x40, 1,    25, 200, 100, 255, 255, 255, 255, 2, 0,   1, 0, 3,
                     8,    0x23, 0,  0,   0,   0,   0,   0,   0,   0, 255, 0, 0, 1});
    const Bytes key0 = B({0x40, 2, 0, 0, 1, 0, 7, 'x', 0x23, 0x01, 0x02, 0x40, 'y', 0, 0});
    image.insert(image.end(), key0.begin(), key0.end());
    EXPECT_EQ(Typed(PlayKey(image, 0, 0)), "x[10]@[2]y");
}

TEST(KeyPress, RefusesWhatTheImageDoesNotHold) {
    EXPECT_FALSE(PlayKey({}, 0, 0).ok);
    editor::TKeypadClass model;
    auto image = ExportedImage(model);
    image.resize(28 + 8 * 20);  // the loader's 20 keys
    EXPECT_TRUE(PlayKey(image, 19, 1).ok);
    auto missing = PlayKey(image, 20, 0);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "the definition holds no key 21");
    image.resize(image.size() - 1);  // a record cut short
    EXPECT_FALSE(PlayKey(image, 19, 0).ok);
}

TEST(KeyCommands, PressMakesTheDeviceTypeTheKey) {
    editor::TKeypadClass model;
    ASSERT_TRUE(SetMacro(model, 2, 1, {'h', 'i'}));
    DeviceModel device;
    ControlCommands commands;
    AddKeyCommands(commands, device);

    EXPECT_EQ(commands.Run("press 3 2"),
              "cannot press key 3 level 2: the user area holds no definition");
    device.Memory().SetUser(ExportedImage(model));
    EXPECT_EQ(commands.Run("press 3 2"), "");
    auto chunks = device.TakeOutput();
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].bytes, B("h"));
    EXPECT_EQ(chunks[1].bytes, B("i"));
    EXPECT_EQ(chunks[1].pauseBeforeMs, 2);   // default pacing
    EXPECT_EQ(commands.Run("press 3"), "");  // level 1 is empty: nothing typed
    EXPECT_TRUE(device.TakeOutput().empty());

    for (const char* bad :
         {"press", "press 0", "press 25 1", "press 3 3", "press x", "press 1 2 3"}) {
        EXPECT_EQ(commands.Run(bad), "usage: press KEY [LEVEL], KEY 1 to 24, LEVEL 1 or 2") << bad;
    }
}

}  // namespace
}  // namespace sim::test
