// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "editor/ui/file_dialogs.h"

namespace editor {
namespace {

// Each case pairs a pipe list of description|pattern with the Qt filter expected: pairs joined by
// ";;", patterns added in parentheses unless the description already ends with them, ";" between
// patterns turned into a space, and "*.*" turned into "*".
TEST(FileDialogFilterTest, PipeFiltersBecomeQtFilters) {
    const struct {
        const char* pipes;
        const char* qt;
    } cases[] = {
        {"Custom Keyboard Definition (*.ckd)|*.ckd", "Custom Keyboard Definition (*.ckd)"},
        {"Custom Keyboard Definition  Files|*.ckd", "Custom Keyboard Definition  Files (*.ckd)"},
        {"Keycap Documents (*.doc)|*.doc|Keycap Templates (*.bmp)|*.bmp|All Files (*.*)|*.*",
         "Keycap Documents (*.doc);;Keycap Templates (*.bmp);;All Files (*)"},
        {"Images|*.bmp;*.png", "Images (*.bmp *.png)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QtFilterFromPipes(c.pipes).toStdString(), c.qt);
    }
}

}  // namespace
}  // namespace editor
