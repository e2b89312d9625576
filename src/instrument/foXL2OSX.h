#pragma once

// The instrument dialog for the XL2 sound level meter on a serial port: opens the port, runs
// the start-up dialogue (identification and reset, microphone sensitivity, correction values,
// start) and then polls the live levels every 300 ms into its value grid. Closing the dialog
// only hides it; the poll goes on.

#include "XComPort.h"
#include "uConst.h"
#include "uXL2Replies.h"

#include <QDialog>
#include <QString>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QWidget;

// Steps of the start-up dialogue, in order.
enum TXl2InitSteps {
    isNone,
    isInit,
    isInitDone,
    isKaliDaten,
    isKaliDatenDone,
    isKoriDaten,
    isKoriDatenDone,
    isStart
};

class TfrmXL2 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmXL2(QWidget* parent = nullptr);
    ~TfrmXL2() override;

    // Both logs keep their last lines only: a meter that floods the line cannot make them grow
    // without bound. Older lines are dropped from the top.
    static constexpr int kMemoMaxZeilen = 2000;
    static constexpr int kMemoMaxZeichen = 256 * 1024;

    // Components.
    TXComPort XComPort;
    QTimer* Timer1 = nullptr;
    QTabWidget* TabControl1 = nullptr;
    QWidget* tabXL2 = nullptr;
    QWidget* tabKalibrieren = nullptr;
    QWidget* tabKorrekturwerte = nullptr;
    QWidget* tabProtokoll = nullptr;
    QCheckBox* cbXl2Protokollieren = nullptr;
    QPlainTextEdit* memProtokoll = nullptr;
    QComboBox* cmbXl2DeviceNames = nullptr;
    QPushButton* btnXl2Open = nullptr;
    QTableWidget* sgWerte = nullptr;
    QPlainTextEdit* memInit = nullptr;
    QPushButton* btnClose = nullptr;

    // Event handlers. The two that the user interface calls (the button and the timer) end a
    // silently aborted operation themselves and report any other error centrally, so they can
    // be called directly.
    void FormCreate();
    void Beschriften();
    void btnXl2OpenClick();
    void UpdateControls();
    void XComPortAfterOpen(TXComPort& Sender);
    void XComPortAfterClose(TXComPort& Sender);
    void XComPortError(TXComPort& Sender, const EComError& E, TComAction& Action);
    void Timer1Timer();

    void DoInit();
    void InitProt(TXl2InitSteps step, const QString& text);
    void SendText(const QString& tag, const QByteArray& text);

    // The readers of the three replies, each with the reply text of one tick.
    void LeseKalibrierungswerte(const QString& reply);
    void LeseKorrekturwerte(const QString& reply);
    void LeseMomentanwerte(const QString& reply);

    bool JemalsKalibriert() const { return FJemalsKalibriert; }
    void SetJemalsKalibriert(bool value) { FJemalsKalibriert = value; }
    THardwareStatus Status() const { return FStatus; }
    void SetStatus(THardwareStatus value) { FStatus = value; }

    // Read access to the dialogue's state.
    const QString& Mess() const { return FMess; }
    TXl2InitSteps Xl2InitSteps() const { return FXl2InitSteps; }
    double KaliAlt() const { return FKaliAlt; }
    std::int32_t Zeile() const { return FZeile; }
    std::int32_t DeziSek() const { return FDeziSek; }
    // i = 1: A-weighted (column "A"), i = 2: C-weighted (column "C").
    const TMomentanwerte& Momentanwerte(int i) const { return FMomentanwerte[i - 1]; }
    QString Zelle(int col, int row) const;

private:
    void BuildComponents();
    // Sizes the value grid so that the platform's font shows every filled row uncut.
    void FitGrid();
    void SetZelle(int col, int row, const QString& text);
    void Timer1TimerBody();

    QString FMess;
    TXl2InitSteps FXl2InitSteps = isNone;
    double FKaliAlt = 0;
    std::int32_t FZeile = 0;
    bool FJemalsKalibriert = false;
    THardwareStatus FStatus = hsPause;
    std::int32_t FDeziSek = 0;
    // [0] A-weighted, [1] C-weighted.
    TMomentanwerte FMomentanwerte[2];
    // Lines of the poll reply cut by the end of a read wait here for their rest.
    XL2Replies::TXl2Zeilenpuffer FPollZeilen;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

extern TfrmXL2* frmXL2;
