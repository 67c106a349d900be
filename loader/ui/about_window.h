// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;

namespace loader {

// The splash and About window: shown by the start-up timer while the device is identified,
// closed (and destroyed) when identification ends.
class TfrmAbout : public QWidget {
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    // "Oct 24 2013 ... 15:32:59": when the loader was built.
    static QString BuildDateText();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* lblBuildDate = nullptr;
};

}  // namespace loader
