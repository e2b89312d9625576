#pragma once

// The main window: tabs, connection box, viewer log, protocol fields, the settings file's
// section "Form", the two station links and the received-flags of the day's half hours.

#include "Canvas.h"
#include "Panel.h"
#include "uAnzeigepanels.h"
#include "uConst.h"
#include "uDosis.h"
#include "uGrafik.h"
#include "uLoadSave.h"
#include "uLogo.h"
#include "uPrintOSX.h"
#include "uVuMeter.h"
#include "uWerteListen.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QSplitter;
class QTabWidget;
class QTimer;
class TCustomIniFile;
class TMemIniFile;
class TMomSocketThread;
class TStringIniFile;
class TTwSocketThread;
class TMainTabBar;

// --- Rules of the window, as functions a test can call without one -------------------------

// Height of the tab headers for a tab control of the given height: 7 % of it, at least 26.
double TabHeightFor(double tabControlHeight);

// The even split of the overview tab (fractional, not rounded).
struct TUebersichtAufteilung {
    double LinksBreite; // width of pnlUebersichtLinks
    double ObenHoehe;   // height of pnlAnzeigeOben
    double LogoHoehe;   // height of pnlLogo
};
TUebersichtAufteilung UebersichtAufteilung(double tabControlWidth, double splitVerticalWidth,
                                           double linksHeight, double splitLinksHeight,
                                           double rechtsHeight, double splitRechtsHeight);

// The dot of a half-hour slot (-3..47) in the received-flags grid on the connection panel.
TRectF ResyncGridDot(int slot);

// A port text as a decimal number; anything else (also a number outside 1..65535) gives def.
quint16 PortFromText(const QString& text, quint16 def);

// The seconds field (0..59) of a date-time, rounded to the millisecond as the clock shows it.
int SecondOfTime(double dateTime);

// Received flags of the slots -3..47, index slot + 3.
using TResyncFlags = std::array<bool, kSlotAnzahl>;
// The first slot not yet received, in ascending order; none when the day is complete.
std::optional<int> NextResyncSlot(const TResyncFlags& flags);

// A mouse position on a panel as a whole number: the nearest, halves to the even neighbour.
int MausPosition(double x);

// The minute table's scroll value that brings the current minute into view: the minute of the
// measurement day (not truncated) less the rows the panel shows above it.
double MinutenScrollWert(double now, float tagGrenze, double panelHeight, float scale);

// The save dialog of the report: its file types and the extension it adds.
void sdPDFEinrichten(QFileDialog& dialog);

// --- The window -----------------------------------------------------------------------------

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Components (created by the constructor, owned by the window).
    TPanel* pnlVuMeter = nullptr;
    QSplitter* Splitter1 = nullptr;
    QTabWidget* TabControl1 = nullptr;

    QWidget* tabUebersicht = nullptr;
    TPanel* pnlUebersichtLinks = nullptr;
    TPanel* pnlAnzeigeOben = nullptr;
    QSplitter* splitLinks = nullptr;
    TPanel* pnlAnzeigeUnten = nullptr;
    QSplitter* SplitVertical = nullptr;
    TPanel* pnlUebersichtRechts = nullptr;
    TPanel* pnlLogo = nullptr;
    QSplitter* splitRechts = nullptr;
    TPanel* pnlDosis = nullptr;

    QWidget* tabMessung = nullptr;
    QScrollArea* sbxMessung = nullptr;
    QComboBox* cmbMessungEinstellungen = nullptr;
    QPushButton* btnMessungEinstellungen = nullptr;
    QPushButton* btnKaliKori = nullptr;
    QPlainTextEdit* memMessungKalibrierung = nullptr;
    QPlainTextEdit* memMessungKorrektur = nullptr;
    QPlainTextEdit* memMessungEreignisse = nullptr;

    QWidget* tabProtokoll = nullptr;
    QScrollArea* sbxProtokoll = nullptr;
    QLineEdit* edtProtVeranstaltung = nullptr;
    QLineEdit* edtProtDatum = nullptr;
    QLineEdit* edtProtOrt = nullptr;
    QPlainTextEdit* memProtVeranstalter = nullptr;
    QPlainTextEdit* memProtBeschallungsanlage = nullptr;
    QPlainTextEdit* memProtBedienpersonal = nullptr;
    QPlainTextEdit* memProtImmissionsort = nullptr;
    QPlainTextEdit* memProtMessgeraete = nullptr;
    QPlainTextEdit* memProtVeranstaltungsablauf = nullptr;
    QPlainTextEdit* memProtBemerkungen = nullptr;
    QPlainTextEdit* memProtLizenznehmer = nullptr;
    QLineEdit* edtProtMesstechniker = nullptr;

    QWidget* tabMinutenwerte = nullptr;
    TPanel* pnlMinutenwerte = nullptr;
    QScrollBar* sbMinutenwerte = nullptr;

    QWidget* tabHalbstundenwerte = nullptr;
    TPanel* pnlHalbstundenwerte = nullptr;
    QScrollBar* sbHalbstundenwerte = nullptr;

    QWidget* tabGrafik = nullptr;
    TPanel* pnlGrafik = nullptr;
    QCheckBox* cbGrafikLeq = nullptr;
    QCheckBox* cbGrafikPeak = nullptr;

    QWidget* tabViewer = nullptr;
    TPanel* pnlViewer = nullptr;
    QLineEdit* edtViewerHost = nullptr;
    QLineEdit* edtViewerPortMom = nullptr;
    QLineEdit* edtViewerPortTag = nullptr;
    QLineEdit* edtViewerName = nullptr;
    QLabel* lblViewerLastMomInput = nullptr;
    QCheckBox* cbConnected = nullptr;
    QPushButton* btnFileOpen = nullptr;
    QPushButton* btnPrint = nullptr;
    QPlainTextEdit* memViewerLog = nullptr;

    QTimer* Timer1 = nullptr;

    // Public methods used by the rest of the program.
    void DoLog(const QString& Text);
    void SetKaliKori(const QString& AText);
    static void IniToMemo(QStringList& ALines, const TCustomIniFile& AIni, const QString& ASection,
                          const QString& ACountKey);
    // IniToMemo into the lines of a memo.
    static void IniToMemo(QPlainTextEdit* AMemo, const TCustomIniFile& AIni,
                          const QString& ASection, const QString& ACountKey);

    // What the other windows, the file reader and the report use.
    TStringIniFile& IniInfo() { return *FIniInfo; }
    TStringIniFile& IniMom() { return *FIniMom; }
    TStringIniFile& IniDosis() { return *FIniDosis; }
    TStringIniFile& IniKaliKori() { return *FIniKaliKori; }
    TMemIniFile& MyIni() { return *FMyIni; }
    TMwTag& Werte() { return *FWerte; }
    // What the report reads of this window.
    TProtokollDaten ProtokollDaten() const;
    // Where a measurement file read by TDateiverwaltung goes in this window.
    TDateiZiel DateiZiel();
    TMinutenWerteHelper* MinutenWerteHelper() const { return FMinutenWerteHelper.get(); }
    THalbstundenWerteHelper* HalbstundenWerteHelper() const {
        return FHalbstundenWerteHelper.get();
    }
    TGrafikHelper* GrafikHelper() const { return FGrafikHelper.get(); }
    const QString& DocPath() const { return FDocPath; }
    const QString& Root() const { return FRoot; }

    // Event handlers.
    void FormShow();
    bool FormCloseQuery(); // true: the window may close
    void TabControl1Resize();
    void cmbMessungEinstellungenChange(QObject* Sender);
    void cbConnectedChange();
    void MomThreadIniRead(TMomSocketThread* Sender);
    // The dispatch of one complete message of the momentary-values link by its tag.
    void MomTextVerarbeiten(const QString& AText);
    void TageswerteThreadRead(TTwSocketThread* Sender);
    // The acceptance of one day-values record (checksum, index, slot, flag, repaints).
    void TageswerteAnnehmen(const TMwHalbeStundeVersand& ADaten);
    void Timer1Timer();

    void pnlAnzeigeObenPaint(TPanel* Sender, TCanvas& Canvas, const TRectF& ARect);
    void pnlAnzeigeObenResize(TPanel* Sender);
    void pnlVuMeterPaint(TPanel* Sender, TCanvas& Canvas, const TRectF& ARect);
    void pnlVuMeterResize(TPanel* Sender);
    void pnlDosisPaint(TPanel* Sender, TCanvas& Canvas, const TRectF& ARect);
    void pnlDosisResize(TPanel* Sender);
    void pnlLogoPaint(TPanel* Sender, TCanvas& Canvas, const TRectF& ARect);
    void pnlLogoResize(TPanel* Sender);
    void pnlMinutenwertePaint(TPanel* Sender, TCanvas& Canvas, const TRectF& ARect);
    void pnlMinutenwerteResize(TPanel* Sender);
    void pnlHalbstundenwertePaint(TPanel* Sender, TCanvas& Canvas, const TRectF& ARect);
    void pnlHalbstundenwerteResize(TPanel* Sender);
    void pnlGrafikPaint(TPanel* Sender, TCanvas& Canvas, const TRectF& ARect);
    void pnlGrafikResize(TPanel* Sender);
    void pnlViewerPaint(TPanel* Sender, TCanvas& Canvas, const TRectF& ARect);

    // Viewer commands (foMainCommands.cpp).
    void btnFileOpenClick();
    void btnPrintClick();
    void btnKaliKoriClick();
    void btnMessungEinstellungenClick();
    // Steps after the file dialog: the connection is ended first, so no link overwrites the
    // file's day and the window can still be closed.
    void DateiOeffnen(const QString& AFileName);
    void ProtokollDrucken(const QString& AFileName);
    void pnlGrafikMouseDown(Qt::MouseButton AButton, double AX);
    void pnlGrafikMouseUp(Qt::MouseButton AButton, double AX, Qt::KeyboardModifiers AShift);
    void pnlGrafikDblClick(double AX);
    void pnlMinutenwerteDblClick();
    void pnlLogoDblClick();
    // The file dialogs; tests replace them. An empty name means the user cancelled.
    std::function<QString()> OpenDialog1;
    std::function<QString()> sdPDF;

    // State the tests look at.
    double CurrentTabHeight() const { return FTabHeight; }
    double VuHeight() const { return FVuHeight; }
    bool FirstInfo() const { return FFirstInfo; }
    bool HalbeStundeEmpfangen(int slot) const;
    bool MomVerbunden() const { return FMomSocketThread != nullptr; }
    bool TwVerbunden() const { return FTwSocketThread != nullptr; }
    // The day-values worker waits for the next request (a tick now is not lost).
    bool TwWartet() const;

    void UebersichtGleichverteilen();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildComponents();
    void BuildUebersicht();
    void BuildMessung();
    void BuildProtokoll();
    void BuildViewer();
    void BindHandlers();

    void FormCreate();
    void FormDestroy();
    void LoadIni();
    void SaveIni();
    void SetProtokoll(const QString& AText);
    void RefreshAnzeige();
    void ClientResyncTageswerte();
    void ResetServerResnycHalbeStunden();
    void lokConnect();
    void lokDisconntect();
    void SetVuHeight(double h);

    std::unique_ptr<TStringIniFile> FIniInfo;
    std::unique_ptr<TStringIniFile> FIniMom;
    std::unique_ptr<TStringIniFile> FIniDosis;
    std::unique_ptr<TStringIniFile> FIniKaliKori;
    QString FDocPath;
    QString FRoot;
    std::unique_ptr<TMemIniFile> FMyIni;
    std::unique_ptr<TAnzeigeBereichHelper> FAnzeigeBereichHelperOben;
    std::unique_ptr<TAnzeigeBereichHelper> FAnzeigeBereichHelperUnten;
    std::unique_ptr<TVuMeterHelper> FVuMeterHelper;
    std::unique_ptr<TDosisHelper> FDosisHelper;
    std::unique_ptr<TLogoHelper> FLogoHelper;
    std::unique_ptr<TMinutenWerteHelper> FMinutenWerteHelper;
    std::unique_ptr<THalbstundenWerteHelper> FHalbstundenWerteHelper;
    std::unique_ptr<TGrafikHelper> FGrafikHelper;
    int FGrafikMouseDownX = 0;
    bool FFirstInfo = false;
    TResyncFlags FServerResnycHalbeStunden{};
    std::unique_ptr<TMwTag> FWerte;
    std::unique_ptr<TMomSocketThread> FMomSocketThread;
    std::unique_ptr<TTwSocketThread> FTwSocketThread;

    TMainTabBar* FTabBar = nullptr;
    double FTabHeight = 50;
    // The VU meter's height as the settings file holds it: widgets have whole pixels, the
    // file keeps a fractional height as written.
    double FVuHeight = 169;
    bool FErstesZeigen = true;
    bool FTwSchreibfehler = false;
};

extern TfrmMain* frmMain;
