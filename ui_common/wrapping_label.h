// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace ui {

// A plain-text label whose lines wrap at the label's width, at a blank where there is one and
// anywhere else where there is none (a long path), so that no text makes its window wider.
// The whole text is also its tooltip.
class WrappingLabel : public QLabel {
public:
    explicit WrappingLabel(QWidget* parent = nullptr);

    void SetFullText(const QString& text);
    const QString& FullText() const { return full_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QStringList Lines(int width) const;
    void Wrap();

    QString full_;
};

}  // namespace ui
