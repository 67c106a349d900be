// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace loader {

// A label for a long text such as a device path: it shows as much as fits, eliding the
// middle so that both ends stay readable, and the whole text in its tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void SetFullText(const QString& text);
    const QString& FullText() const { return full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();

    QString full_;
};

}  // namespace loader
