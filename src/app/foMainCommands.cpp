// The main window's commands: opening a measurement file, the report, the two dialogs, the
// mouse on the graph and the double clicks.
#include "foMain.h"

#include "Clock.h"
#include "ErrorReporting.h"
#include "foLogos.h"
#include "foSettings.h"
#include "foXL2OSX.h"
#include "uMemIniFile.h"
#include "uStringIniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <cmath>

int MausPosition(double x) {
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return static_cast<int>(std::nearbyint(x));
}

double MinutenScrollWert(double now, float tagGrenze, double panelHeight, float scale) {
    const double t = now + 1.0 - tagGrenze;
    const double minute = (t - std::trunc(t)) * 1440.0;
    return minute - panelHeight / (28.0 * scale);
}

void TfrmMain::btnFileOpenClick() {
    const QString name = OpenDialog1 ? OpenDialog1() : QString();
    if (name.isEmpty())
        return;
    DateiOeffnen(name);
}

void TfrmMain::DateiOeffnen(const QString& AFileName) {
    // A running link would overwrite the file's day, and a disabled box could never be
    // unticked again: end the connection first.
    if (cbConnected->isChecked())
        cbConnected->setChecked(false); // runs the disconnect sequence
    cbConnected->setEnabled(false);
    TabControl1->setTabVisible(TabControl1->indexOf(tabUebersicht), false);
    pnlVuMeter->hide();
    // A file of another format version reads nothing and says nothing; the preset is applied
    // again either way.
    TDateiverwaltung::DateiOeffnen(AFileName, DateiZiel());
    cmbMessungEinstellungenChange(nullptr);
    pnlMinutenwerte->Repaint();
    pnlHalbstundenwerte->Repaint();
    pnlGrafik->Repaint();
}

void TfrmMain::btnPrintClick() {
    const QString name = sdPDF ? sdPDF() : QString();
    if (name.isEmpty())
        return;
    ProtokollDrucken(name);
}

void TfrmMain::btnKaliKoriClick() {
    if (frmXL2)
        frmXL2->exec(); // closing only hides it; its port and poll go on
}

void TfrmMain::pnlGrafikMouseDown(Qt::MouseButton AButton, double AX) {
    if (AButton == Qt::LeftButton)
        FGrafikMouseDownX = MausPosition(AX);
}

void TfrmMain::pnlGrafikMouseUp(Qt::MouseButton AButton, double AX, Qt::KeyboardModifiers AShift) {
    if (AButton != Qt::LeftButton || !FGrafikHelper)
        return;
    const int x = MausPosition(AX);
    TGrafikHelper& g = *FGrafikHelper;
    if (AShift & Qt::ControlModifier)
        g.SetMinuteMinMax(g.MouseToMin(FGrafikMouseDownX), g.MouseToMin(x));
    else if (AShift & Qt::AltModifier)
        g.GrafikSchieben(FGrafikMouseDownX, x);
    else
        g.SetRangeMinMax(g.MouseToMin(FGrafikMouseDownX), g.MouseToMin(x));
    pnlGrafik->Repaint();
}

void TfrmMain::pnlGrafikDblClick(double AX) {
    // The second press of a double click arrives here instead of as a press: it still marks
    // where the following release started.
    FGrafikMouseDownX = MausPosition(AX);
    if (!FGrafikHelper)
        return;
    FGrafikHelper->SetMinuteMinMax(0, 1440);
    FGrafikHelper->SetRangeMinMax(0, 0);
}

void TfrmMain::pnlMinutenwerteDblClick() {
    if (!FMinutenWerteHelper)
        return;
    const double value = MinutenScrollWert(Now(), FWerte->Werte.FTagGrenze,
                                           pnlMinutenwerte->Height(), FMinutenWerteHelper->Scale());
    if (std::isfinite(value))
        sbMinutenwerte->setValue(MausPosition(std::clamp(value, -1e9, 1e9)));
}

void TfrmMain::pnlLogoDblClick() {
    UebersichtGleichverteilen();
}

void TfrmMain::ProtokollDrucken(const QString& AFileName) {
    // Reports its own failure; a failed run leaves an earlier report in place.
    TPrintHelper::ProtokollDrucken(AFileName, ProtokollDaten());
}

TProtokollDaten TfrmMain::ProtokollDaten() const {
    TProtokollDaten d;
    d.Veranstaltung = edtProtVeranstaltung->text();
    d.Datum = edtProtDatum->text();
    d.Ort = edtProtOrt->text();
    d.Messtechniker = edtProtMesstechniker->text();
    d.Veranstalter = memProtVeranstalter->toPlainText();
    d.Veranstaltungsablauf = memProtVeranstaltungsablauf->toPlainText();
    d.Beschallungsanlage = memProtBeschallungsanlage->toPlainText();
    d.Bedienpersonal = memProtBedienpersonal->toPlainText();
    d.Immissionsort = memProtImmissionsort->toPlainText();
    d.Lizenznehmer = memProtLizenznehmer->toPlainText();
    d.Messgeraete = memProtMessgeraete->toPlainText();
    d.Kalibrierung = memMessungKalibrierung->toPlainText();
    d.Korrektur = memMessungKorrektur->toPlainText();
    d.Ereignisse = memMessungEreignisse->toPlainText();
    d.Bemerkungen = memProtBemerkungen->toPlainText();
    d.Werte = FWerte.get();
    d.IniInfo = FIniInfo.get();
    d.MyIni = FMyIni.get();
    d.EinstellungIndex = cmbMessungEinstellungen->currentIndex();
    d.Logo = frmLogos ? frmLogos->imgProt : QImage();
    return d;
}

void TfrmMain::btnMessungEinstellungenClick() {
    TfrmSettings::Execute(FMyIni.get(), FIniInfo.get(), FRoot, cmbMessungEinstellungen, this);
    // What the user just changed shows at once, not only at the next choice of a preset.
    cmbMessungEinstellungenChange(nullptr);
}
