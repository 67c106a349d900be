// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/qt/text_contrast.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <cmath>

namespace ui::test {

namespace {

// Turns one sRGB channel in 0..1 into linear light. For example, 0.5 gives ((0.5 + 0.055) /
// 1.055)^2.4, about 0.214, and values up to 0.04045 are scaled linearly.
double Channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weighted sum of the linear channels gives relative luminance, from 0 for black to 1 for
// white.
double Luminance(const QColor& c) {
    return 0.2126 * Channel(c.redF()) + 0.7152 * Channel(c.greenF()) + 0.0722 * Channel(c.blueF());
}

struct Text {
    QString what;
    QRect area;  // in the widget's coordinates
};

// Where each kind of control draws its text.
std::vector<Text> TextsOf(QWidget* w) {
    std::vector<Text> out;
    const QFontMetrics fm = w->fontMetrics();
    // Centres the text's bounding box in a rectangle and trims it to 2 px inside that rectangle,
    // so frames and borders at the edge are not taken for text.
    auto centred = [&](const QString& text, const QRect& within) {
        return fm.boundingRect(within, Qt::AlignCenter, text)
            .intersected(within.adjusted(2, 2, -2, -2));
    };
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (!label->text().isEmpty()) {
            // The label margin is removed on all four sides before the style places the text with
            // the label's own alignment, which keeps the measured area on the glyphs.
            const QRect inner = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                               -label->margin(), -label->margin());
            out.push_back(
                {"label \"" + label->text() + "\"",
                 w->style()->itemTextRect(fm, inner, label->alignment(), true, label->text())});
        }
    } else if (auto* check = qobject_cast<QCheckBox*>(w); check || qobject_cast<QRadioButton*>(w)) {
        // Both kinds share QAbstractButton; the check pointer alone picks which contents rectangle
        // the style is asked for.
        auto* button = static_cast<QAbstractButton*>(w);
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        const QRect contents = w->style()->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, w);
        out.push_back({"option \"" + button->text() + "\"", contents});
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (!button->text().isEmpty()) {
            QString text = button->text();
            // Mnemonic ampersands are not drawn, so they are removed before the text is measured
            // and named.
            text.remove('&');
            out.push_back({"button \"" + text + "\"", centred(text, button->rect())});
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (!edit->text().isEmpty()) {
            out.push_back({"field \"" + edit->text() + "\"", edit->rect().adjusted(3, 3, -3, -3)});
        }
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            out.push_back(
                {"tab \"" + tabs->tabText(i) + "\"", centred(tabs->tabText(i), tabs->tabRect(i))});
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        if (!group->title().trimmed().isEmpty()) {
            QStyleOptionGroupBox opt;
            opt.initFrom(group);
            opt.text = group->title();
            opt.subControls = QStyle::SC_GroupBoxLabel;
            out.push_back({"group \"" + group->title() + "\"",
                           w->style()->subControlRect(QStyle::CC_GroupBox, &opt,
                                                      QStyle::SC_GroupBoxLabel, w)});
        }
    } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                QTableWidgetItem* item = table->item(row, column);
                if (item == nullptr || item->text().trimmed().isEmpty()) {
                    continue;
                }
                const QRect cell = table->visualItemRect(item);
                // Cells not wholly inside the viewport are skipped, so scrolled-away or partly
                // clipped cells are not sampled.
                if (!table->viewport()->rect().contains(cell)) {
                    continue;
                }
                // visualItemRect is in viewport coordinates, and the viewport's position converts
                // it to the table's own coordinates.
                const QRect area = cell.adjusted(2, 2, -2, -2).translated(table->viewport()->pos());
                // The cell number runs row by row. For example, row 2, column 1 of a 3-column
                // table is cell 7.
                out.push_back({QString("cell %1 \"%2\"%3")
                                   .arg(row * table->columnCount() + column)
                                   .arg(item->text())
                                   .arg(item->isSelected() ? " (selected)" : ""),
                               area});
            }
        }
    }
    return out;
}

}  // namespace

QPalette DarkDesktopPalette() {
    QPalette p;
    const QColor window(0x35, 0x35, 0x35);
    const QColor text(0xEE, 0xEE, 0xEE);
    const QColor disabled(0x80, 0x80, 0x80);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(0x25, 0x25, 0x25));
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
    p.setColor(QPalette::Mid, QColor(0x2A, 0x2A, 0x2A));
    p.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::Shadow, Qt::black);
    // Only the three text roles get a disabled colour; the other roles keep their colour when
    // disabled.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, disabled);
    }
    return p;
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The 0.05 added to both luminances keeps the ratio finite for black. White on black gives
    // 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double TextContrast(const QImage& image, const QRect& area) {
    // Clipping to the image keeps pixel() in range; an area wholly outside leaves counts empty and
    // the result 1.
    const QRect r = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    QRgb background = 0;
    int most = 0;
    // The strict comparison keeps the first colour to reach the highest count. QHash order is
    // unspecified, so an exact tie can pick either colour as background.
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    // Starts at 1 because the background compared with itself gives 1; the result is the strongest
    // contrast of any colour in the area.
    double best = 1;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        best = std::max(best, ContrastRatio(QColor(background), QColor(it.key())));
    }
    return best;
}

QStringList UnreadableTexts(QWidget* window, double minimum) {
    // Icons are pictures, not text: without them only the texts are measured.
    for (QToolButton* b : window->findChildren<QToolButton*>()) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    // Processing events first lets the style change and pending layouts take effect before the
    // window is grabbed.
    QCoreApplication::processEvents();
    const QImage image = window->grab().toImage();
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Widgets in other top-level windows, such as dialogs or popups, are not in this grab and
        // are skipped.
        if (!w->isVisibleTo(window) || !w->isEnabled() || w->window() != window) {
            continue;
        }
        for (const Text& t : TextsOf(w)) {
            // Only the top-left corner is mapped, because mapping to an ancestor moves a rectangle
            // without resizing it.
            const QRect area(w->mapTo(window, t.area.topLeft()), t.area.size());
            const double contrast = TextContrast(image, area);
            if (contrast < minimum) {
                out << QString("%1 %2: %3:1")
                           .arg(w->metaObject()->className(), t.what)
                           .arg(contrast, 0, 'f', 1);
            }
        }
    }
    return out;
}

QStringList UnreadableTextsShown(QWidget* window) {
    window->show();
    // Grabbing before the window is exposed could render it without its final layout, so the check
    // is reported as one failure line instead.
    if (!QTest::qWaitForWindowExposed(window)) {
        return {"window not shown"};
    }
    return UnreadableTexts(window);
}

}  // namespace ui::test
