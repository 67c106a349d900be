// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTableWidget>

namespace editor {

// The macro grid: 8 columns x 14 rows of entry cells (cell index = row x 8 + column), range
// selection, no editing. Keys and clicks that change the macro are passed on as signals; the
// cursor keys move the cursor as usual.
class MacroGrid : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 14;
    static constexpr int kCells = kColumns * kRows;

    explicit MacroGrid(QWidget* parent = nullptr);

    // Cell index of the cursor (0 when there is none).
    int CursorIndex() const;
    // Moves the cursor and scrolls it into view.
    void SetCursorIndex(int index);
    // Scrolls the cell into view without moving the cursor; the cursor stays in view too when
    // both fit.
    void ShowCell(int index);
    // The text shown in a cell, in a smaller font where it would not fit ("Beep1020"), and
    // the cell's accessible name ("Entry 3: Dly 200"; empty cells "Entry 3: empty").
    void SetCellText(int index, const QString& text);
    QString CellText(int index) const;
    // The bounding rectangle of the selection, in columns and rows; the cursor cell when
    // nothing is selected.
    QRect SelectionRect() const;

    // Light text on the black grid (the default), or the classic bold navy.
    void SetClassicColours(bool classic);

signals:
    void DeletePressed();
    void BackspacePressed();
    void ShiftDown();
    void ShiftUp();
    // A character typed while the grid has the focus (its Unicode code).
    void CharTyped(uint code);
    void RemoveRequested();  // double-click
    // The user turned to the grid: clicked it, typed or moved in it, or gave it the focus.
    void Pointed();
    void ContextRequested(const QPoint& globalPos);

protected:
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void ApplyColours();

    bool classic_ = false;
    bool shiftDown_ = false;  // a Shift press seen here whose release has not come yet
};

}  // namespace editor
