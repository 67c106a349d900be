// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of a window program's start: a Qt 6 window with a title and nothing in it,
// shown at once. Whatever the real programs take beyond this is their own. With --text the
// window shows one line of text: the same plus the font set-up every window with text pays.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Minimal Qt window");
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel("Minimal Qt window", &window));
    }
    window.resize(500, 400);
    window.show();
    return app.exec();
}
