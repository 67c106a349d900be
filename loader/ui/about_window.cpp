// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/ui/about_window.h"

#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "loader/ui/window_style.h"

namespace loader {

namespace {

// Sets the size in pixels rather than points, so the logo's text keeps its fixed pixel layout
// whatever the screen's DPI setting.
QFont BoldPixels(const char* family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

// The logo: the program's name on a blue band.
class LogoImage : public QWidget {
public:
    explicit LogoImage(QWidget* parent) : QWidget(parent) {
        setObjectName("Image1");
        setFixedSize(241, 49);
    }

protected:
    // Fills the band, then a strip in the shared sky blue along its bottom six pixels. Both texts
    // are placed in the rectangle minus those six pixels, so they centre on the band above the
    // strip. The name is inset 12 pixels from the left and the second text 10 pixels from the
    // right.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x1F, 0x4E, 0x8C));
        p.fillRect(QRect(0, height() - 6, width(), 6), kSkyBlue);
        p.setPen(Qt::white);
        p.setFont(BoldPixels("Arial", 26));
        p.drawText(rect().adjusted(12, 0, 0, -6), Qt::AlignVCenter | Qt::AlignLeft, "Kavlo");
        p.setFont(BoldPixels("Arial", 11));
        p.drawText(rect().adjusted(0, 0, -10, -6), Qt::AlignVCenter | Qt::AlignRight,
                   "Quorvel Brontel");
    }
};

}  // namespace

TfrmAbout::TfrmAbout(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("frmAbout");
    // Closing the window also destroys it, so each close ends this window's life.
    setAttribute(Qt::WA_DeleteOnClose);
    SetWhiteBackground(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 4);
    layout->setSpacing(1);
    layout->addWidget(new LogoImage(this));

    auto addLabel = [this, layout](const char* name, const QString& text, const QFont& font) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        label->setFont(font);
        label->setContentsMargins(7, 0, 0, 0);
        layout->addWidget(label);
        return label;
    };
    QFont plain = font();
    addLabel("Label2", "Kavlo - file download utility", BoldPixels("Arial", 13));
    addLabel("Label3", "Free software: GNU GPL v3 or later.", plain);
    lblBuildDate = addLabel("lblBuildDate", BuildDateText(), plain);
    layout->addSpacing(6);
    addLabel("Label1", "Initializing...", BoldPixels("Arial", 13));

    // The window is at least 246 by 129 pixels even when the labels need less, and it is centred
    // on the available area of its screen.
    resize(sizeHint().expandedTo(QSize(246, 129)));
    if (QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

QString TfrmAbout::BuildDateText() {
    return QString(__DATE__) + " ... " + QString(__TIME__);
}

// Draws a two-pixel frame over the default painting, white outside and black inside. The -1 and -2
// adjustments keep each rectangle's right and bottom edges inside the widget. The paint then
// refreshes the build-date label.
void TfrmAbout::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setPen(Qt::white);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(1, 1, -2, -2));
    lblBuildDate->setText(BuildDateText());
}

}  // namespace loader

#include "moc_about_window.cpp"
