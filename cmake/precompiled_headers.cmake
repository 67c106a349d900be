# SPDX-License-Identifier: GPL-3.0-or-later
# Precompiled headers for the heavy third-party headers: Qt Widgets in the window code and
# GoogleTest in the tests. Each is made once, by ui_common and by the test support library,
# and reused by every target of its kind (the flags must match: Qt targets are built with
# -fPIC, the Qt-free tests without).

# The Qt headers nearly every window file includes.
set(BRONTEL_QT_PCH_HEADERS
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDir> <QFileInfo> <QFrame>
  <QGridLayout> <QGroupBox> <QHBoxLayout> <QLabel> <QLineEdit> <QMainWindow> <QMenu>
  <QMessageBox> <QProgressBar> <QPushButton> <QRadioButton> <QString> <QStringList>
  <QTabBar> <QTimer> <QToolButton> <QVBoxLayout> <QWidget>
  <string> <vector>)

set(BRONTEL_TEST_PCH_HEADERS
  <gtest/gtest.h> <cstdint> <filesystem> <fstream> <functional> <map> <memory> <optional>
  <sstream> <string> <vector>)

# target uses the Qt headers made by ui_common.
function(brontel_qt_pch target)
  target_precompile_headers(${target} REUSE_FROM ui_common)
endfunction()

# target, a GoogleTest program without Qt, uses the headers made by the test support library.
# From a precompiled header GCC 12 no longer treats the standard library's inline code as a
# system header's and reports its known false -Warray-bounds and -Wstringop-overflow on string
# concatenations in the tests (not seen without the header); the tests turn those two off.
function(brontel_test_pch target)
  target_precompile_headers(${target} REUSE_FROM test_pch)
  target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
endfunction()
