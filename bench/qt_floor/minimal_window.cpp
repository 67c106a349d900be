// The floor of a window program's start: a Qt 6 window with a title and nothing in it,
// shown at once. Whatever the real programs take beyond this is their own.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Minimal Qt window");
    window.resize(500, 400);
    window.show();
    return app.exec();
}
