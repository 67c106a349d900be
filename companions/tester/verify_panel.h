// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <QString>
#include <functional>
#include <memory>

#include "companions/core/verify_session.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace ui {
class WrappingLabel;
}

namespace companions {

// "Verify a definition": load a .ckd, press each programmed key on each level as asked, see
// a pass/fail table, save it as text.
class VerifyPanel : public QGroupBox {
    Q_OBJECT
public:
    using NowMs = std::function<int64_t()>;

    explicit VerifyPanel(QWidget* parent = nullptr, NowMs now = {});
    ~VerifyPanel() override;

    // Reads the definition and starts asking; false (and a message in the panel) when the file
    // cannot be read.
    bool LoadDefinition(const QString& path);
    void Restart();
    // How far a measured pause may be from the expected one; takes effect at the next start.
    void SetTolerance(int ms);
    // Asks for the key and level of results row again.
    void AskAgain(int row);
    // A byte from the keypad, stamped on the same clock as NowMs.
    void Receive(uint8_t byte, int64_t atMs);
    // Judges a finished press now instead of at the next tick (tests, and the tick itself).
    void Tick();

    const VerifySession* Session() const { return session_.get(); }
    QString Instruction() const;
    QString ReportText() const;
    QTableWidget* Results() const { return results_; }
    // Asks the user for a file and writes the report there.
    void SaveReport();

signals:
    // The panel wants the keypad's keystrokes (keyboard mode gives it the focus).
    void Listening();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OpenDefinition();
    void FitColumns();
    void ShowSession();
    void FillRow(int row);

    NowMs now_;
    QString path_;
    std::unique_ptr<VerifySession> session_;
    std::unique_ptr<editor::TKeypadClass> model_;
    ui::WrappingLabel* file_ = nullptr;
    QLabel* instruction_ = nullptr;
    QSpinBox* tolerance_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* again_ = nullptr;
    QPushButton* save_ = nullptr;
    QTableWidget* results_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace companions
