// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/parameters_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace editor {

namespace {

// Word format bits: 0x08 means eight data bits, 0x02 means parity on, and 0x04 means odd parity
// when parity is on.
constexpr uint8_t kEightDataBits = 0x08;
constexpr uint8_t kParityOn = 0x02;
constexpr uint8_t kOddParity = 0x04;

QSpinBox* MakeSpin(QWidget* parent, int low, int high, int step, const QString& hint) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(low, high);
    spin->setSingleStep(step);
    spin->setToolTip(hint);
    return spin;
}

}  // namespace

// Eight data bits win over the parity bits, so 0x0A gives item 0, "8,N,1". The value 6 has parity
// and odd set and gives item 3, "7,O,1". The value 0 gives item 1, "7,N,1".
int WordFormatItem(uint8_t wordFormat) {
    if (wordFormat & kEightDataBits) {
        return 0;
    }
    if (wordFormat & kParityOn) {
        return (wordFormat & kOddParity) ? 3 : 2;
    }
    return 1;
}

uint8_t WordFormatCode(int item) {
    // The table inverts WordFormatItem for items 0 to 3 (codes 8, 0, 2 and 6), so
    // WordFormatItem(WordFormatCode(i)) returns i. Apply calls it only with an index of 0 or more.
    static constexpr uint8_t kCodes[] = {8, 0, 2, 6};
    return kCodes[item];
}

TfrmParameters::TfrmParameters(TKeypadClass& model, std::function<void()> onApplied,
                               QWidget* parent)
    : QDialog(parent), model_(model), onApplied_(std::move(onApplied)) {
    setWindowTitle("Keypad Properties");
    // The hints keep a title bar and a close button on a dialog of fixed size.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    auto* columns = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    left->addWidget(BuildPacingAndRollover());
    left->addWidget(BuildRs232());
    auto* right = new QVBoxLayout();
    right->addWidget(BuildLedMode());
    right->addWidget(BuildHostMode());
    columns->addLayout(left);
    columns->addLayout(right);

    btnApply = new QPushButton("&Apply", this);
    btnOK = new QPushButton("&OK", this);
    btnCancel = new QPushButton("&Cancel", this);
    // Apply and Cancel are not auto-default, so Enter in the dialog goes to OK.
    btnApply->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btnApply);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    // SetFixedSize makes the dialog's size follow its contents and stops the user from resizing
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnApply, &QPushButton::clicked, this, &TfrmParameters::Apply);
    // OK applies before closing, so it stores the same values Apply would.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The Build functions ran above, so these member pointers are already set when they are
    // connected here.
    for (QSpinBox* spin : {spinCharacterPacing, spinRollover, spinDownloadDelay, spinCdcSerialNo}) {
        // Any edit enables Apply and OK. setValue also emits valueChanged, so LoadFromModel
        // disables both buttons after filling in.
        connect(spin, &QSpinBox::valueChanged, this, &TfrmParameters::Changed);
    }
    for (QComboBox* box : {cboxBaudRate, cboxWordFormat}) {
        connect(box, &QComboBox::currentIndexChanged, this, &TfrmParameters::Changed);
    }
    for (QRadioButton* rb : {rbLedOff, rbLedLevel, rbLedHostCtrl, rbLedPower, rbHostDefaultCDC,
                             rbHostBrontelPro, rbHostHID}) {
        // clicked is used rather than toggled, so the setChecked calls in LoadFromModel don't mark
        // the dialog as changed.
        connect(rb, &QRadioButton::clicked, this, &TfrmParameters::Changed);
    }
    // The serial number applies to the default mode only, however the mode gets selected.
    connect(rbHostDefaultCDC, &QRadioButton::toggled, this, &TfrmParameters::SetSerialEnabled);
    // No host mode is checked yet, so the serial field starts disabled. LoadFromModel sets it from
    // the loaded mode.
    SetSerialEnabled(false);
}

QWidget* TfrmParameters::BuildPacingAndRollover() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* pacing = new QGroupBox(" Character Pacing ", box);
    auto* pacingLayout = new QHBoxLayout(pacing);
    // Pacing runs from 0 to 200 in steps of 2, which fits the uint8_t that Apply casts it to.
    spinCharacterPacing =
        MakeSpin(pacing, 0, 200, 2, "Pacing is the time between bytes during macro playback.");
    pacingLayout->addWidget(new QLabel("Pacing (ms):"));
    pacingLayout->addWidget(spinCharacterPacing);

    auto* rollover = new QGroupBox(" Key Rollover ", box);
    auto* rolloverLayout = new QHBoxLayout(rollover);
    auto* memo = new QLabel("How many keys can be \npressed down simultaneously?", rollover);
    memo->setObjectName("Memo1");
    // Rollover runs from 1 to 6 keys.
    spinRollover = MakeSpin(rollover, 1, 6, 1, {});
    rolloverLayout->addWidget(memo);
    rolloverLayout->addWidget(spinRollover);

    auto* delay = new QGroupBox(" Download Delay ", box);
    auto* delayLayout = new QHBoxLayout(delay);
    spinDownloadDelay = MakeSpin(delay, 0, 200, 1, "Slows download on fast PC's.");
    delayLayout->addWidget(new QLabel("Delay (ms):"));
    delayLayout->addWidget(spinDownloadDelay);

    layout->addWidget(pacing);
    layout->addWidget(rollover);
    layout->addWidget(delay);
    return box;
}

QWidget* TfrmParameters::BuildRs232() {
    auto* box = new QGroupBox(" RS232 Settings ", this);
    auto* layout = new QGridLayout(box);
    // Pick-only lists: typed text could name no item at all.
    cboxBaudRate = new QComboBox(box);
    cboxBaudRate->addItems(
        {"1200", "2400", "4800", "9600", "19.2k", "38.4k", "57.6k", "115.2k", "31.25k"});
    cboxWordFormat = new QComboBox(box);
    cboxWordFormat->addItems({"8,N,1", "7,N,1", "7,E,1", "7,O,1"});
    for (QComboBox* c : {cboxBaudRate, cboxWordFormat}) {
        c->setToolTip("Data bits, parity, # stop bits");
    }
    layout->addWidget(new QLabel("Baud Rate :"), 0, 0);
    layout->addWidget(cboxBaudRate, 0, 1);
    layout->addWidget(new QLabel("Word Format :"), 1, 0);
    layout->addWidget(cboxWordFormat, 1, 1);
    return box;
}

QWidget* TfrmParameters::BuildLedMode() {
    auto* box = new QGroupBox(" LED Mode ", this);
    auto* layout = new QVBoxLayout(box);
    rbLedOff = new QRadioButton("Led OFF", box);
    rbLedLevel = new QRadioButton("Level Indicator", box);
    rbLedHostCtrl = new QRadioButton("Host/Macro Control", box);
    rbLedPower = new QRadioButton("Power Indicator", box);
    for (QRadioButton* rb : {rbLedOff, rbLedLevel, rbLedHostCtrl, rbLedPower}) {
        layout->addWidget(rb);
    }
    return box;
}

QWidget* TfrmParameters::BuildHostMode() {
    auto* box = new QGroupBox(" USB Host Mode ", this);
    auto* layout = new QGridLayout(box);
    rbHostDefaultCDC = new QRadioButton("Default (CDC Virtual COM)", box);
    rbHostBrontelPro = new QRadioButton("BrontelPro Virtual COM", box);
    rbHostHID = new QRadioButton("PC Keyboard (USB HID)", box);
    lblCdcSerialNo = new QLabel("CDC S/N:", box);
    spinCdcSerialNo = MakeSpin(box, 0, 9999, 1, {});
    layout->addWidget(rbHostDefaultCDC, 0, 0);
    layout->addWidget(lblCdcSerialNo, 0, 1);
    layout->addWidget(spinCdcSerialNo, 0, 2);
    layout->addWidget(rbHostBrontelPro, 1, 0);
    layout->addWidget(rbHostHID, 2, 0);
    return box;
}

void TfrmParameters::SetSerialEnabled(bool enabled) {
    lblCdcSerialNo->setEnabled(enabled);
    spinCdcSerialNo->setEnabled(enabled);
}

void TfrmParameters::Changed() {
    btnApply->setEnabled(true);
    btnOK->setEnabled(true);
}

int TfrmParameters::Execute() {
    LoadFromModel();
    return exec();
}

void TfrmParameters::LoadFromModel() {
    spinCharacterPacing->setValue(model_.CharacterPacing());
    spinDownloadDelay->setValue(model_.DownloadDelay());
    spinRollover->setValue(model_.KeyRollOver());
    spinCdcSerialNo->setValue(model_.CdcSerialNo());

    QRadioButton* const leds[] = {rbLedOff, rbLedLevel, rbLedHostCtrl, rbLedPower};
    const int led = model_.LEDBehavior();
    (led >= 0 && led <= 3 ? leds[led] : rbLedOff)->setChecked(true);
    const int baud = model_.BaudRate();
    // A baud code past the end of the list selects no item (index -1), and Apply then keeps the
    // model's code.
    cboxBaudRate->setCurrentIndex(baud < cboxBaudRate->count() ? baud : -1);
    cboxWordFormat->setCurrentIndex(WordFormatItem(model_.WordFormat()));
    switch (model_.OpMode()) {
        case kOpModeBrontelProCdc:
            rbHostBrontelPro->setChecked(true);
            break;
        case kOpModePcKeyboard:
            rbHostHID->setChecked(true);
            break;
        default:
            rbHostDefaultCDC->setChecked(true);
            break;
    }
    // It is called directly as well, because setChecked on a button that is already checked emits
    // no toggled.
    SetSerialEnabled(rbHostDefaultCDC->isChecked());
    btnApply->setEnabled(false);
    // Both buttons end disabled because the filling-in above emitted valueChanged and
    // currentIndexChanged, which enabled them.
    btnOK->setEnabled(false);
}

void TfrmParameters::Apply() {
    // The checked button picks the LED constant, and with none of the three checked the result is
    // ledNone.
    if (rbLedPower->isChecked()) {
        model_.SetLEDBehavior(ledPower);
    } else if (rbLedLevel->isChecked()) {
        model_.SetLEDBehavior(ledLevel);
    } else if (rbLedHostCtrl->isChecked()) {
        model_.SetLEDBehavior(ledHostCtrl);
    } else {
        model_.SetLEDBehavior(ledNone);
    }
    model_.SetKeyRollOver(static_cast<uint8_t>(spinRollover->value()));
    model_.SetCharacterPacing(static_cast<uint8_t>(spinCharacterPacing->value()));
    model_.SetDownloadDelay(spinDownloadDelay->value());
    // A code no item stands for (read from a file) stays as it was.
    if (cboxBaudRate->currentIndex() >= 0) {
        model_.SetBaudRate(static_cast<uint8_t>(cboxBaudRate->currentIndex()));
    }
    if (cboxWordFormat->currentIndex() >= 0) {
        model_.SetWordFormat(WordFormatCode(cboxWordFormat->currentIndex()));
    }
    // Anything other than BrontelPro or HID is stored as kOpModeDefaultCdc, so an unknown mode
    // read from a file becomes the default after Apply.
    if (rbHostBrontelPro->isChecked()) {
        model_.SetOpMode(kOpModeBrontelProCdc);
    } else if (rbHostHID->isChecked()) {
        model_.SetOpMode(kOpModePcKeyboard);
    } else {
        model_.SetOpMode(kOpModeDefaultCdc);
    }
    // The serial number is stored in every mode, even while its field is disabled.
    model_.SetCdcSerialNo(spinCdcSerialNo->value());
    // onApplied_ runs after all the setters, so the edit it records holds the whole change.
    if (onApplied_) {
        onApplied_();
    }
    // Only Apply is disabled. OK stays enabled and applies again when it closes the dialog.
    btnApply->setEnabled(false);
}

}  // namespace editor

#include "moc_parameters_dialog.cpp"
