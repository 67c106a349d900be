// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/macro_grid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace editor {

namespace {

constexpr int kCellWidth = 53;
constexpr int kCellHeight = 20;
constexpr int kCellMargin = 4;  // room the cell keeps on both sides of its text
constexpr int kSmallestPixels = 8;

// The grid keeps its black; its text is the keypad's sky blue, selected cells white on navy,
// grey lines between the cells. The classic colours: navy text, the desktop's selection.
const QColor kReadableText(166, 202, 240);
const QColor kReadableLines(96, 96, 96);
const QColor kNavy(0, 0, 128);

// Characters that go into the macro rather than to the grid's own key handling.
bool IsMacroText(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    const char32_t c = text.toUcs4().value(0);
    return c >= 32 || c == '\t' || c == '\r' || c == 27;
}

bool IsModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

}  // namespace

MacroGrid::MacroGrid(QWidget* parent) : QTableWidget(kRows, kColumns, parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setDefaultSectionSize(kCellWidth);
    verticalHeader()->setDefaultSectionSize(kCellHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    // The right button opens the grid's own menu on press; no second menu from the parents.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    ApplyColours();
    // Small enough for "^@  00h" and "Dly 500" to fit a cell.
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(11);
    setFont(f);
    for (int i = 0; i < kCells; ++i) {
        auto* item = new QTableWidgetItem();
        item->setTextAlignment(Qt::AlignCenter);
        // The bottom-right cell can never be selected.
        if (i == kCells - 1) {
            item->setFlags(Qt::NoItemFlags);
        } else {
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        }
        setItem(i / kColumns, i % kColumns, item);
    }
}

int MacroGrid::CursorIndex() const {
    if (currentRow() < 0 || currentColumn() < 0) {
        return 0;
    }
    return currentRow() * kColumns + currentColumn();
}

void MacroGrid::SetCursorIndex(int index) {
    index = std::clamp(index, 0, kCells - 2);
    setCurrentCell(index / kColumns, index % kColumns);
    // Also when the cursor stays on its cell and the user scrolled it away meanwhile.
    scrollToItem(currentItem());
}

void MacroGrid::ShowCell(int index) {
    index = std::clamp(index, 0, kCells - 1);
    scrollToItem(currentItem());
    scrollToItem(item(index / kColumns, index % kColumns));
}

void MacroGrid::SetCellText(int index, const QString& text) {
    QTableWidgetItem* cell = item(index / kColumns, index % kColumns);
    cell->setText(text);
    // Shrink only the texts that would be cut off; the others keep the grid's font.
    QFont f = font();
    while (QFontMetrics(f).horizontalAdvance(text) > kCellWidth - kCellMargin &&
           f.pixelSize() > kSmallestPixels) {
        f.setPixelSize(f.pixelSize() - 1);
    }
    cell->setData(Qt::FontRole, f == font() ? QVariant() : QVariant(f));
    const QString shown = text.trimmed().isEmpty() ? QString("empty") : text;
    cell->setData(Qt::AccessibleTextRole, QString("Entry %1: %2").arg(index + 1).arg(shown));
}

void MacroGrid::SetClassicColours(bool classic) {
    classic_ = classic;
    ApplyColours();
}

void MacroGrid::ApplyColours() {
    // The grid and its scroll bar start from the desktop's palette, not from the window's light
    // one; the grid's own colours go on top. Every role is set, so nothing comes from the window.
    constexpr QPalette::ResolveMask kEveryRole = ~QPalette::ResolveMask(0);
    QPalette grid = QApplication::palette(this);
    const QColor text = classic_ ? kNavy : kReadableText;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        grid.setColor(role, Qt::black);
    }
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        grid.setColor(role, text);
    }
    if (!classic_) {
        grid.setColor(QPalette::Highlight, kNavy);
        grid.setColor(QPalette::HighlightedText, Qt::white);
    }
    grid.setResolveMask(kEveryRole);
    setPalette(grid);
    // Black also around the cells, under the frame and the scroll bar.
    setAutoFillBackground(true);
    QPalette bar = QApplication::palette(verticalScrollBar());
    bar.setResolveMask(kEveryRole);
    verticalScrollBar()->setPalette(bar);
}

QString MacroGrid::CellText(int index) const {
    return item(index / kColumns, index % kColumns)->text();
}

QRect MacroGrid::SelectionRect() const {
    QRect rect;
    for (const QTableWidgetSelectionRange& r : selectedRanges()) {
        rect |= QRect(QPoint(r.leftColumn(), r.topRow()), QPoint(r.rightColumn(), r.bottomRow()));
    }
    if (rect.isEmpty()) {
        const int index = CursorIndex();
        rect = QRect(index % kColumns, index / kColumns, 1, 1);
    }
    return rect;
}

void MacroGrid::changeEvent(QEvent* e) {
    QTableWidget::changeEvent(e);
    if (e->type() == QEvent::ApplicationPaletteChange) {
        ApplyColours();  // the desktop's palette changed under the grid's colours
    }
}

void MacroGrid::paintEvent(QPaintEvent* e) {
    QTableWidget::paintEvent(e);
    if (classic_) {
        return;  // the style's lines, which on the black grid are black
    }
    // The readable grid's lines are grey: drawn over the style's, in the same places.
    QPainter p(viewport());
    const QRect area = e->rect();
    const int firstRow = rowAt(area.top());
    const int lastRow = rowAt(area.bottom()) < 0 ? rowCount() - 1 : rowAt(area.bottom());
    for (int row = std::max(firstRow, 0); firstRow >= 0 && row <= lastRow; ++row) {
        const int y = rowViewportPosition(row) + rowHeight(row) - 1;
        p.fillRect(QRect(area.left(), y, area.width(), 1), kReadableLines);
    }
    const int firstColumn = columnAt(area.left());
    const int lastColumn = columnAt(area.right()) < 0 ? columnCount() - 1 : columnAt(area.right());
    for (int column = std::max(firstColumn, 0); firstColumn >= 0 && column <= lastColumn;
         ++column) {
        const int x = columnViewportPosition(column) + columnWidth(column) - 1;
        p.fillRect(QRect(x, area.top(), 1, area.height()), kReadableLines);
    }
}

bool MacroGrid::event(QEvent* e) {
    // Tab types a Tab into the macro instead of moving the focus on; Ctrl+Tab and
    // Ctrl+Shift+Tab leave the grid.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            if (k->modifiers() & Qt::ControlModifier) {
                focusNextPrevChild(k->key() == Qt::Key_Tab &&
                                   !(k->modifiers() & Qt::ShiftModifier));
            } else {
                keyPressEvent(k);
            }
            return true;
        }
    }
    return QTableWidget::event(e);
}

void MacroGrid::keyPressEvent(QKeyEvent* e) {
    // A modifier alone is the start of a shortcut (Ctrl+C), not work in the grid.
    if (!IsModifierKey(e->key())) {
        emit Pointed();
    }
    switch (e->key()) {
        case Qt::Key_Delete:
            emit DeletePressed();
            return;
        case Qt::Key_Backspace:
            emit BackspacePressed();
            return;
        case Qt::Key_Shift:
            shiftDown_ = true;
            emit ShiftDown();
            return;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            emit CharTyped('\t');
            return;
        default:
            break;
    }
    // Ctrl with a key is a shortcut, not a character (Ctrl+Alt is AltGr on some systems).
    const bool shortcut =
        (e->modifiers() & Qt::ControlModifier) && !(e->modifiers() & Qt::AltModifier);
    if (!shortcut && IsMacroText(e->text())) {
        for (char32_t c : e->text().toUcs4()) {
            emit CharTyped(static_cast<uint>(c));
        }
        return;
    }
    QTableWidget::keyPressEvent(e);
}

void MacroGrid::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Shift) {
        shiftDown_ = false;
        emit ShiftUp();
        return;
    }
    QTableWidget::keyReleaseEvent(e);
}

void MacroGrid::focusInEvent(QFocusEvent* e) {
    // The focus coming back with the window or from a menu is no choice of the user's.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) {
        emit Pointed();
    }
    QTableWidget::focusInEvent(e);
}

void MacroGrid::focusOutEvent(QFocusEvent* e) {
    // Shift held while the focus leaves (Ctrl+Shift+Tab): its release goes elsewhere, so the
    // grid lets go of it now, or the next picker key would come out shifted.
    if (shiftDown_) {
        shiftDown_ = false;
        emit ShiftUp();
    }
    QTableWidget::focusOutEvent(e);
}

void MacroGrid::mousePressEvent(QMouseEvent* e) {
    emit Pointed();
    if (e->button() == Qt::RightButton) {
        emit ContextRequested(e->globalPosition().toPoint());
        return;
    }
    QTableWidget::mousePressEvent(e);
}

void MacroGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    QTableWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton) {
        emit RemoveRequested();
    }
}

}  // namespace editor

#include "moc_macro_grid.cpp"
