// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the blank key label template shipped with the editor: the label sheet without texts.
#include <QGuiApplication>
#include <cstdio>

#include "editor/ui/key_label_sheet.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: key_label_template OUTPUT.pdf\n");
        return 2;
    }
    editor::KeyLabelSheet sheet;
    sheet.title = "Blank key labels  (15 mm keycaps: cut along the marks)";
    const QString error = editor::WriteKeyLabelPdf(QString::fromLocal8Bit(argv[1]), sheet);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "key_label_template: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
