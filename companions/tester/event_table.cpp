// SPDX-License-Identifier: GPL-3.0-or-later
#include "companions/tester/event_table.h"

#include <QHeaderView>

namespace companions {

// A read-only event log table whose first column is the gap before the caller's columns. Add
// appends a row, works out the gap from the previous Add's time, drops the oldest row at the cap
// and scrolls to the newest. Clear empties the table and resets the gap origin and the event
// count.
EventTable::EventTable(const QStringList& columns, QWidget* parent)
    : QTableWidget(0, static_cast<int>(columns.size()) + 1, parent) {
    setHorizontalHeaderLabels(QStringList{"Gap (ms)"} + columns);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setFocusPolicy(Qt::NoFocus);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setStretchLastSection(true);
    setFont(QFont("monospace"));
}

void EventTable::Add(int64_t atMs, const QStringList& cells) {
    // Removing row 0 first keeps at most kMaxRows rows, while events_ goes on counting every row
    // added since Clear.
    if (rowCount() >= kMaxRows) {
        removeRow(0);
    }
    const int row = rowCount();
    insertRow(row);
    // The first row after construction or Clear shows "-". Later gaps are measured from the
    // previous event, even when its row has been dropped.
    const QString gap = lastMs_ < 0 ? QString("-") : QString::number(atMs - lastMs_);
    lastMs_ = atMs;
    auto* gapItem = new QTableWidgetItem(gap);
    gapItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setItem(row, 0, gapItem);
    // Cells beyond the table's columns are ignored, and missing ones stay empty.
    for (int i = 0; i < cells.size() && i + 1 < columnCount(); ++i) {
        setItem(row, i + 1, new QTableWidgetItem(cells[i]));
    }
    ++events_;
    scrollToBottom();
}

void EventTable::Clear() {
    setRowCount(0);
    lastMs_ = -1;
    events_ = 0;
}

}  // namespace companions

#include "moc_event_table.cpp"
