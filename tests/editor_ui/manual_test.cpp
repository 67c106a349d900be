// SPDX-License-Identifier: GPL-3.0-or-later
// The user manual names every command of the editor's menus.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>

#include "editor_ui_fixture.h"

namespace editor::test {

namespace {

// A command as the manual names it: without its accelerator, dots, and the parts that change
// with what it acts on ("Undo typing" is Undo, "Copy Key 5" is Copy Key, "Cut Codes" is Cut).
QString CommandName(QString text) {
    text.remove('&').remove(QChar(0x2026)).remove("...");
    text.replace(QRegularExpression(" \\d+$"), "");
    text.replace(QRegularExpression(" Codes$"), "");
    text.replace(QRegularExpression("^(Undo|Redo) .*$"), "\\1");
    return text.trimmed();
}

}  // namespace

class ManualTest : public QObject {
    Q_OBJECT
private slots:
    void theManualNamesEveryMenuCommand() {
        QFile file(BRONTEL_USER_MANUAL);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString manual = QString::fromUtf8(file.readAll()).simplified();
        EditorFixture f;
        auto w = f.MakeWindow();
        QStringList missing;
        // The menu bar's menus and the grid's right-click menu.
        QList<QMenu*> menus;
        for (QAction* top : w->menuBar()->actions()) {
            QVERIFY(top->menu() != nullptr);
            menus << top->menu();
        }
        menus << w->popmenuClearMacro;
        for (QMenu* menu : menus) {
            for (QAction* a : menu->actions()) {
                if (a->isSeparator() || a->text().isEmpty()) {
                    continue;
                }
                const QString name = CommandName(a->text());
                if (!manual.contains(name, Qt::CaseInsensitive)) {
                    missing << CommandName(menu->title()) + " > " + name;
                }
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable("not in the manual: " + missing.join(", ")));
    }
};

BRONTEL_QT_TEST(ManualTest);

}  // namespace editor::test

#include "manual_test.moc"
