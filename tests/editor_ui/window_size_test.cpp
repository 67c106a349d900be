// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's windows fit a 1024 x 768 screen at the default font.
#include <QTest>

#include "editor/ui/parameters_dialog.h"
#include "editor_ui_fixture.h"

namespace editor::test {

namespace {

// The window is shown and waited on until exposed, and false is returned if it never is. Its size
// is the larger of the frame size and the minimum size hint in each direction. A layout that asks
// for more than it was given still fails, and both limits are inclusive.
bool FitsSmallScreen(QWidget& w) {
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) {
        return false;
    }
    const QSize size = w.frameGeometry().size().expandedTo(w.minimumSizeHint());
    return size.width() <= 1024 && size.height() <= 768;
}

}  // namespace

class WindowSizeTest : public QObject {
    Q_OBJECT
private slots:
    // The parameters dialog is checked with a default-built model and empty second argument.
    void everyWindowFitsASmallScreen() {
        EditorFixture f;
        auto w = f.MakeWindow();
        QVERIFY(FitsSmallScreen(*w));
        TKeypadClass model;
        TfrmParameters d(model, {});
        QVERIFY(FitsSmallScreen(d));
    }
};

BRONTEL_QT_TEST(WindowSizeTest);

}  // namespace editor::test

#include "window_size_test.moc"
