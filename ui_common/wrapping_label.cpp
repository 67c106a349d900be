// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_common/wrapping_label.h"

#include <QResizeEvent>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace ui {

namespace {

// The label's minimum width in average characters: the layout may shrink it that far but no
// further.
constexpr int kMinimumChars = 20;

}  // namespace

WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent) {
    // Plain text, so the wrapped lines are shown as they are and never read as markup.
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void WrappingLabel::SetFullText(const QString& text) {
    // The full text is kept apart from what QLabel shows, which is that text with line breaks put
    // in.
    full_ = text;
    setToolTip(text);
    Wrap();
    updateGeometry();
}

QStringList WrappingLabel::Lines(int width) const {
    QStringList lines;
    const int margins = contentsMargins().left() + contentsMargins().right() + 2 * margin();
    // The usable width is the given width less the margins, but never below four average
    // characters, so a zero or negative width still gives workable lines.
    const int usable = std::max(width - margins, fontMetrics().averageCharWidth() * 4);
    // Each paragraph is laid out on its own, so the text's own breaks stay. An empty paragraph
    // yields no line, and the any flag then adds an empty one so that blank lines keep their
    // place.
    for (const QString& paragraph : full_.split('\n')) {
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(usable);
            // Trimming drops the blank at which a line was broken.
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
            any = true;
        }
        layout.endLayout();
        if (!any) {
            lines << QString();
        }
    }
    return lines;
}

void WrappingLabel::Wrap() {
    const QString wrapped = Lines(width()).join('\n');
    // Setting the text and asking for a new layout only when the wrapping really changed keeps a
    // resize from setting off another needless relayout.
    if (wrapped != text()) {
        setText(wrapped);
        updateGeometry();
    }
}

QSize WrappingLabel::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * kMinimumChars, heightForWidth(width())};
}

QSize WrappingLabel::sizeHint() const {
    // As wide as the text would like, but never asking for more than the minimum's room to
    // grow: the layout gives it what there is.
    const int natural = fontMetrics().horizontalAdvance(full_) + 2 * margin() + 4;
    // Capped at 60 average characters, so long text asks for no more than that and wraps in
    // whatever width the layout gives.
    const int w = std::min(natural, fontMetrics().averageCharWidth() * 60);
    return {w, heightForWidth(w)};
}

int WrappingLabel::heightForWidth(int width) const {
    const int lines = static_cast<int>(Lines(width).size());
    // Example: three lines at 16 px line spacing, with no margins, ask for 48 pixels.
    return lines * fontMetrics().lineSpacing() + contentsMargins().top() +
           contentsMargins().bottom() + 2 * margin();
}

void WrappingLabel::resizeEvent(QResizeEvent* event) {
    // The base class handles the new size first, then the text is wrapped again at the new width.
    QLabel::resizeEvent(event);
    Wrap();
}

}  // namespace ui
