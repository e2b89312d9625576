#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TColorComboBox;
class TCustomIniFile;
class TSettingsSpinBox;

// The settings dialog of the display presets: names and remarks, the two display areas, the VU
// meter, the graph, the dose reference levels, style and colours; it adds presets. Every change
// goes into the main window's settings file object at once and reaches the disk when another
// preset is chosen, after adding and on closing. Its class operations build preset lists and
// write the default presets.
class TfrmSettings : public QDialog {
    Q_OBJECT
public:
    // ini: the main window's settings file (not owned); info: the station's info document with
    // the value and VU catalogues (may be null: no catalogue); root: the program folder with the
    // style files; mainPresetList: the main window's preset list, whose selected preset the
    // dialog shows first (may be null).
    TfrmSettings(TCustomIniFile* ini, const TCustomIniFile* info, const QString& root,
                 QComboBox* mainPresetList, QWidget* parent = nullptr);
    ~TfrmSettings() override;

    // Runs the dialog modally on the main window's settings file and, when it has closed,
    // writes the file and rebuilds mainPresetList (names and added presets; the selected
    // position stays, so the preset is not applied again). A failure is reported, not thrown.
    static void Execute(TCustomIniFile* ini, const TCustomIniFile* info, const QString& root,
                        QComboBox* mainPresetList, QWidget* parent = nullptr);

    // Writes the four default presets and "Count" = 4 into ini, writes the file and returns 4.
    // A failed write is reported; the presets stay in memory and reach the disk with the next
    // write of the file.
    static int InitIni(TCustomIniFile* ini);
    // Fills AComboBox with the preset names of ini, writing the default presets first when
    // ini holds none; keeps the selected position unless it was the first or none.
    static void ComboAufbauen(QComboBox* AComboBox, TCustomIniFile* ini);

    // Dialog operations (Execute calls Init and ComboAufbauenIntern before showing the dialog).
    void Init();
    void LoadStyleNames();
    void ComboAufbauenIntern();
    void LoadEinstellungen();

    // Event handlers.
    void cmbEinstellungenChange();
    void btnAddClick();
    void edtNameExit();
    void memBemerkungExit();
    void cmbAbObenValueChange();
    void spinVuMinChange();
    void spinDosis1Change();
    void cmbStylesChange();
    void btnFarbschemaClick();
    void miGruenClick(QAction* Sender);
    void FormClose();

    // State the tests look at.
    bool Sperren() const { return FSperren; }
    int Count() const { return FCount; }
    const QString& Sec() const { return FSec; }

    // Components (owned by the dialog).
    QComboBox* cmbEinstellungen = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnClose = nullptr;
    QTabWidget* PageControl = nullptr;

    QWidget* tabName = nullptr;
    QLineEdit* edtName = nullptr;
    QPlainTextEdit* memBemerkung = nullptr;

    QWidget* tabAnzeigebereiche = nullptr;
    QGroupBox* grpAnzeigebereichOben = nullptr;
    QComboBox* cmbAbObenValue = nullptr;
    QComboBox* cmbAbObenKanal = nullptr;
    TSettingsSpinBox* spinAbObenMin = nullptr;
    TSettingsSpinBox* spinAbObenGelb = nullptr;
    TSettingsSpinBox* spinAbObenRot = nullptr;
    QCheckBox* cbAbObenInvers = nullptr;
    QGroupBox* grpAnzeigebereichUnten = nullptr;
    QComboBox* cmbAbUntenValue = nullptr;
    QComboBox* cmbAbUntenKanal = nullptr;
    TSettingsSpinBox* spinAbUntenMin = nullptr;
    TSettingsSpinBox* spinAbUntenGelb = nullptr;
    TSettingsSpinBox* spinAbUntenRot = nullptr;
    QCheckBox* cbAbUntenInvers = nullptr;

    QWidget* tabVU = nullptr;
    TSettingsSpinBox* spinVuMin = nullptr;
    TSettingsSpinBox* spinVuGelb = nullptr;
    TSettingsSpinBox* spinVuRot = nullptr;
    TSettingsSpinBox* spinVuMax = nullptr;
    QComboBox* cmbVuModus = nullptr;
    TSettingsSpinBox* spinGrafikMin = nullptr;
    TSettingsSpinBox* spinGrafikGelb = nullptr;
    TSettingsSpinBox* spinGrafikRot = nullptr;
    TSettingsSpinBox* spinGrafikMax = nullptr;
    TSettingsSpinBox* spinGrafikPeakGelb = nullptr;
    TSettingsSpinBox* spinGrafikPeakRot = nullptr;
    TSettingsSpinBox* spinDosis1 = nullptr;
    TSettingsSpinBox* spinDosis2 = nullptr;

    QWidget* tabStyle = nullptr;
    QComboBox* cmbStyles = nullptr;
    TColorComboBox* cmbHintergrund = nullptr;
    TColorComboBox* cmbSchrift = nullptr;
    TColorComboBox* cmbStift = nullptr;
    TColorComboBox* cmbGruen = nullptr;
    TColorComboBox* cmbGelb = nullptr;
    TColorComboBox* cmbRot = nullptr;
    QPushButton* btnFarbschema = nullptr;
    QCheckBox* cbLogoInvers = nullptr;

    QMenu* PopupMenu1 = nullptr;
    QAction* miGruen = nullptr;
    QAction* miGrau = nullptr;
    QAction* miBlau = nullptr;

public slots:
    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildComponents();
    void BindHandlers();
    // Rebuilds the dialog's preset list, keeping the preset being edited selected.
    void ListeAktualisieren();
    // Writes the settings file to disk; a failure is reported (the same reason only once until
    // a write succeeds) and the presets stay in memory as edited.
    bool DateiSchreiben();
    // Writes a key of the preset shown; nothing while no preset is shown.
    void Schreiben(const QString& key, const QString& value);
    // The text of combo's selected entry; with none selected, the text stored under key.
    QString AuswahlText(const QComboBox* combo, const QString& key) const;

    bool FSperren = false;
    TCustomIniFile* FMyIni = nullptr;
    const TCustomIniFile* FMyInfo = nullptr;
    int FCount = 0;
    QString FSec;

    // The main window's program folder and preset list.
    QString FRoot;
    QComboBox* FMainList = nullptr;
    QString FLetzterSchreibfehler;
};
