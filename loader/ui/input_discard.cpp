// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/ui/input_discard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

namespace loader {

namespace {

// Mouse events in client and non-client areas, the wheel, keys and shortcuts, context menus,
// touch, tablet and input-method events count as input. Every other type, including paint and
// timer events, passes through the filter.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
    }
}

class InputSwallower : public QObject {
public:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        // Returning true consumes the event, so a matched input never reaches its widget.
        return IsUserInput(event->type());
    }
};

}  // namespace

void DiscardQueuedInput() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;
    }
    InputSwallower swallower;
    // On the application object the filter sees every event for every object in this thread. It is
    // removed before returning, so input that arrives later is delivered normally.
    app->installEventFilter(&swallower);
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers |
                                    QEventLoop::ExcludeSocketNotifiers);
    app->removeEventFilter(&swallower);
}

}  // namespace loader
