// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTableWidget>

namespace companions {

// The list of everything that arrived, newest at the bottom, with the time since the event
// before it. Keeps the last kMaxRows rows.
class EventTable : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 5000;

    EventTable(const QStringList& columns, QWidget* parent = nullptr);
    // Adds a row; the first column (the gap) is filled from atMs.
    void Add(int64_t atMs, const QStringList& cells);
    void Clear();
    int Events() const { return events_; }

private:
    int64_t lastMs_ = -1;
    int events_ = 0;
};

}  // namespace companions
