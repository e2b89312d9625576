/*
 * Edits the measurement presets held as numbered sections of an ini file, one preset at a time, in
 * a tabbed dialog with a preset list on top. Execute fills the catalogue lists, then the preset
 * list; selecting a preset runs cmbEinstellungenChange, which flushes the file and then loads
 * every control from the new section under a TSperre guard. Each control group has one change
 * handler that rewrites all keys of its group into FSec through Schreiben, while name and remarks
 * are written when their field loses focus. The file is flushed on each change of preset, on
 * closing through done and after exec, with a repeated disk error reported only once. FSec,
 * FSperren, FCount and FLetzterSchreibfehler are the state these handlers share.
 */
#include "foSettings.h"

#include "Canvas.h"
#include "ErrorReporting.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "IniFile.h"
#include "uComboText.h"
#include "uPresets.h"
#include "uSettingsControls.h"
#include "uSettingsRules.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <utility>

namespace {

// The presets a new settings file starts with; unlisted keys stay with the readers' defaults.
struct DefaultPreset {
    // Written as the preset's "Name" key, which the preset list shows.
    const char* name;
    bool invers; // "AbObenInvers", "AbUntenInvers" and "LogoInvers" written as "1"
    // Written as "VuModus"; it is only a text, and the VU list selects it when loading if its
    // catalogue holds that name.
    const char* vuModus;
    // Written through ColorText as "Hintergrund"; it is separate from Vorgabe::Hintergrund, which
    // is shown only when the key is missing.
    TAlphaColor hintergrund;
    TAlphaColor schrift;
    // Without a style the key is absent, so loading reads an empty text for "Style".
    const char* style; // nullptr: not written
};

// The position in this array is the preset number handed to PresetSection, so reordering it
// changes which section each default lands in.
constexpr std::array<DefaultPreset, 4> DefaultPresets{{
    {"Standard", false, "Impuls", 0xFFF9F9F9, 0xFF000000, nullptr},
    {"Nacht", true, "Impuls", 0xFF2A2A2A, 0xFFF5F5F5, "Amakrits.Style"},
    {"FullScale", false, "FullScale", 0xFFF9F9F9, 0xFF000000, nullptr},
    {"Stylish", true, "Impuls", 0xFF000000, 0xFFEEEEEE, "Transparent.Style"},
}};

// A hand-edited "Count" of millions would freeze the window while the list fills; no one keeps
// that many presets.
constexpr int MaxPresets = 1000;

// What the dialog shows for a key the preset does not hold.
namespace Vorgabe {
// These defaults serve twice: as the spin boxes' first values in BuildComponents and as the read
// defaults in LoadEinstellungen, so changing one changes both.
constexpr double AbMin = 60, AbGelb = 90, AbRot = 99;
constexpr double VuMin = 60, VuGelb = 90, VuRot = 99, VuMax = 120;
constexpr double GrafikMin = 80, GrafikGelb = 90, GrafikRot = 99, GrafikMax = 140;
constexpr double GrafikPeakGelb = 125, GrafikPeakRot = 135;
constexpr double Dosis = 99;
// InitIni writes the pen colour as the literal 0xFF808080 instead of Stift, so both must be
// changed together to stay alike.
constexpr TAlphaColor Hintergrund = 0xFFF5F5F5, Schrift = 0xFF000000, Stift = 0xFF808080;
constexpr TAlphaColor Gruen = 0xFF008000, Gelb = 0xFFFFFF00, Rot = 0xFFFF0000;
} // namespace Vorgabe

// The tab bar of the dialog: every tab 30 high.
class TSettingsTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // Keeps the width Qt derives from the tab text and replaces only the height.
    QSize tabSizeHint(int index) const override {
        QSize s = QTabBar::tabSizeHint(index);
        s.setHeight(30);
        return s;
    }
};

class TSettingsPageControl : public QTabWidget {
public:
    explicit TSettingsPageControl(QWidget* parent = nullptr) : QTabWidget(parent) {
        // Qt wants a custom tab bar set before any tab is added; the constructor runs before
        // BuildComponents adds the four tabs.
        setTabBar(new TSettingsTabBar(this));
    }
};

// Sets FSperren for the lifetime of the guard, also when loading fails half-way.
class TSperre {
public:
    // The destructor sets the flag to false rather than restoring its old value, so guards must
    // not be nested: an inner guard would clear the lock while the outer one still needs it.
    explicit TSperre(bool& flag) : m_flag(flag) { m_flag = true; }
    ~TSperre() { m_flag = false; }
    // Copying is deleted so that no second object can clear the same flag when it is destroyed.
    TSperre(const TSperre&) = delete;
    TSperre& operator=(const TSperre&) = delete;

private:
    // Holds a reference, so the flag must outlive the guard; here it is the dialog's member
    // FSperren.
    bool& m_flag;
};

TAlphaColor ReadColor(const TCustomIniFile* ini, const QString& sec, const QString& key,
                      TAlphaColor def) {
    // The colour passes through std::int32_t because the ini reader only deals in integers; the
    // default takes the same path, so a missing key yields def unchanged.
    return static_cast<TAlphaColor>(ini->ReadInteger(sec, key, static_cast<std::int32_t>(def)));
}

} // namespace

// Writes "Count" as the number of default presets and fills each default section not yet held,
// then flushes the file; the caller gets 4 even when the flush fails.
int TfrmSettings::InitIni(TCustomIniFile* ini) {
    const int count = static_cast<int>(DefaultPresets.size());
    // "Count" is written before the sections, so an existing file with held presets still ends up
    // listing the first four.
    ini->WriteInteger(QStringLiteral("Einstellungen"), QStringLiteral("Count"), count);
    for (int i = 0; i < count; ++i) {
        // "Count" reads 0 also when it is unreadable or missing in a file that holds presets:
        // those are the user's and stay as they are.
        if (PresetHeld(*ini, i))
            continue;
        const DefaultPreset& p = DefaultPresets[static_cast<std::size_t>(i)];
        const QString sec = PresetSection(i);
        // Captures sec by reference; every key of one preset goes to the same section.
        auto write = [&](const char* key, const QString& value) {
            ini->WriteString(sec, QLatin1String(key), value);
        };
        // Both display areas start on channel 1, a text that matches the first entry of the
        // channel lists built in BuildComponents.
        const QString kanal = QStringLiteral("Kanal 1");
        write("Name", QLatin1String(p.name));
        write("AbObenKanal", kanal);
        write("AbUntenKanal", kanal);
        write("AbObenWert", QStringLiteral("Leq 30 Sekunden"));
        write("AbUntenWert", QStringLiteral("Leq 5 min"));
        // Inverted presets get both area keys plus "LogoInvers" as "1"; the others leave the keys
        // out, which ReadBool reads as false.
        if (p.invers) {
            write("AbObenInvers", QStringLiteral("1"));
            write("AbUntenInvers", QStringLiteral("1"));
        }
        write("VuModus", QLatin1String(p.vuModus));
        write("Hintergrund", ColorText(p.hintergrund));
        write("Schrift", ColorText(p.schrift));
        write("Stift", ColorText(0xFF808080));
        if (p.invers)
            write("LogoInvers", QStringLiteral("1"));
        if (p.style)
            write("Style", QLatin1String(p.style));
    }
    // The presets are in memory and usable even when the disk refuses them; the user learns
    // why, and the next write of the settings file stores them.
    try {
        // Writing failures are reported here and not thrown, so the caller still gets the count
        // and lists the presets.
        ini->UpdateFile();
    } catch (const std::exception& e) {
        ErrorReporting::ReportError(e);
    }
    return count;
}

// Refills a preset list from "Count" and the sections' names; it serves both the dialog's list and
// the main window's.
void TfrmSettings::ComboAufbauen(QComboBox* AComboBox, TCustomIniFile* ini) {
    // Taken before clearing, because clear() resets the index to -1.
    const int previous = AComboBox->currentIndex();
    // A missing "Count" reads 0 and leads to the default presets below.
    int n = ini->ReadInteger(QStringLiteral("Einstellungen"), QStringLiteral("Count"), 0);
    {
        // Rebuilding is silent: only a different selection at the end is a change.
        const QSignalBlocker blocker(AComboBox);
        AComboBox->clear();
        if (n == 0)
            n = InitIni(ini);
        // Caps the listing; a negative count stays negative, so the loop lists nothing and no
        // entry is selected.
        n = std::min(n, MaxPresets);
        for (int i = 0; i < n; ++i)
            AComboBox->addItem(
                ini->ReadString(PresetSection(i), QStringLiteral("Name"), PresetDefaultName()));
        // Inside the blocker the index returns to its old value where possible, so the unblocked
        // call below emits a change only if the selection really differs. Example: old index 2
        // with 5 presets stays 2 and emits nothing; old index 3 with 2 presets becomes -1 here and
        // then 0 below, which emits.
        AComboBox->setCurrentIndex(previous < AComboBox->count() ? previous : -1);
    }
    // Index 0 is also chosen when nothing was selected before, so a freshly filled list always
    // selects its first preset.
    if (n > 0)
        AComboBox->setCurrentIndex(previous > 0 && previous < n ? previous : 0);
}

// --- The dialog -----------------------------------------------------------------------------

TfrmSettings::TfrmSettings(TCustomIniFile* ini, const TCustomIniFile* info, const QString& root,
                           QComboBox* mainPresetList, QWidget* parent)
    : QDialog(parent), FMyIni(ini), FMyInfo(info), FRoot(root), FMainList(mainPresetList) {
    BuildComponents();
    BindHandlers();
}

// The destructor body runs before QObject deletes the children, so their last events could still
// reach handlers of a half-destroyed dialog.
TfrmSettings::~TfrmSettings() {
    // The children outlive this part of the object: none of their last events (a focus leaving
    // the name field as it is destroyed) may reach a handler any more.
    edtName->removeEventFilter(this);
    memBemerkung->removeEventFilter(this);
    // findChildren searches recursively, so the widgets nested in tabs and group boxes are cut off
    // as well.
    const QList<QObject*> children = findChildren<QObject*>();
    for (QObject* child : children)
        child->disconnect(this);
}

// Does nothing without an ini file; otherwise shows the dialog modally and refreshes the main
// window's preset list afterwards.
void TfrmSettings::Execute(TCustomIniFile* ini, const TCustomIniFile* info, const QString& root,
                           QComboBox* mainPresetList, QWidget* parent) {
    if (!ini)
        return;
    // The unique_ptr deletes the dialog when Execute returns, also when the guarded block ends
    // early.
    const auto dialog = std::make_unique<TfrmSettings>(ini, info, root, mainPresetList, parent);
    // The order matters: the catalogue lists must be filled before the preset list selects a
    // preset, because loading a preset selects its stored texts in those lists.
    ErrorReporting::Guarded([&] {
        dialog->Init();
        dialog->ComboAufbauenIntern();
        dialog->exec();
        // done has already flushed once; a second failure with the same text is not reported
        // again.
        dialog->DateiSchreiben();
        // Renamed and added presets show in the main window; its selection stays where
        // ComboAufbauen can keep it.
        if (mainPresetList)
            ComboAufbauen(mainPresetList, ini);
    });
}

void TfrmSettings::BuildComponents() {
    setWindowTitle(QStringLiteral("Form1"));
    resize(764, 465);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* top = new QWidget;
    // The top bar keeps a fixed height so that only the tab area grows with the dialog.
    top->setFixedHeight(57);
    auto* topLayout = new QHBoxLayout(top);
    cmbEinstellungen = new QComboBox;
    cmbEinstellungen->setMaxVisibleItems(12);
    btnAdd = new QPushButton(QStringLiteral("Hinzufügen"));
    btnClose = new QPushButton(QStringLiteral("Schließen"));
    // Return in the name field finishes the name; it must not add a preset or close the dialog.
    for (QPushButton* b : {btnAdd, btnClose}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    topLayout->addWidget(cmbEinstellungen, 1);
    topLayout->addWidget(btnAdd);
    topLayout->addWidget(btnClose);
    root->addWidget(top);

    // Created first so the tab pages can be added to it as they are built.
    PageControl = new TSettingsPageControl;
    root->addWidget(PageControl, 1);

    // Tab "Name".
    tabName = new QWidget;
    {
        auto* l = new QVBoxLayout(tabName);
        l->addWidget(new QLabel(QStringLiteral("Name")));
        edtName = new QLineEdit;
        l->addWidget(edtName);
        l->addWidget(new QLabel(QStringLiteral("Bemerkungen")));
        memBemerkung = new QPlainTextEdit;
        l->addWidget(memBemerkung, 1);
    }
    PageControl->addTab(tabName, QStringLiteral("Name"));

    // Tab "Anzeigebereiche": the same group for each display area.
    auto spin = [](double value) {
        auto* s = new TSettingsSpinBox;
        s->setValue(value);
        return s;
    };
    // The pointer parameters are references, so each call fills the dialog's own fields for one
    // display area; both areas start with the same Ab defaults.
    auto bereich = [&](const QString& title, QComboBox*& value, QComboBox*& kanal,
                       TSettingsSpinBox*& min, TSettingsSpinBox*& gelb, TSettingsSpinBox*& rot,
                       QCheckBox*& invers) {
        auto* g = new QGroupBox(title);
        auto* l = new QGridLayout(g);
        value = new QComboBox;
        kanal = new QComboBox;
        // These texts must match what the presets store, since loading selects the channel by its
        // text.
        kanal->addItems({QStringLiteral("Kanal 1"), QStringLiteral("Kanal 2"),
                         QStringLiteral("Max (Kanal 1, Kanal 2)")});
        kanal->setCurrentIndex(0);
        min = spin(Vorgabe::AbMin);
        gelb = spin(Vorgabe::AbGelb);
        rot = spin(Vorgabe::AbRot);
        invers = new QCheckBox(QStringLiteral("invers"));
        l->addWidget(new QLabel(QStringLiteral("anzuzeigender Wert: ")), 0, 0);
        l->addWidget(value, 0, 1);
        l->addWidget(new QLabel(QStringLiteral("Kanal:")), 1, 0);
        l->addWidget(kanal, 1, 1);
        l->addWidget(new QLabel(QStringLiteral("Min:")), 2, 0);
        l->addWidget(min, 2, 1);
        l->addWidget(new QLabel(QStringLiteral("Gelb:")), 3, 0);
        l->addWidget(gelb, 3, 1);
        l->addWidget(new QLabel(QStringLiteral("Rot:")), 4, 0);
        l->addWidget(rot, 4, 1);
        l->addWidget(invers, 5, 1);
        // The stretch row below the last control keeps the rows at the top of the group.
        l->setRowStretch(6, 1);
        l->setColumnStretch(1, 1);
        return g;
    };
    tabAnzeigebereiche = new QWidget;
    {
        auto* l = new QHBoxLayout(tabAnzeigebereiche);
        grpAnzeigebereichOben =
            bereich(QStringLiteral(" Anzeigebereich oben: "), cmbAbObenValue, cmbAbObenKanal,
                    spinAbObenMin, spinAbObenGelb, spinAbObenRot, cbAbObenInvers);
        grpAnzeigebereichUnten =
            bereich(QStringLiteral(" Anzeigebereich unten: "), cmbAbUntenValue, cmbAbUntenKanal,
                    spinAbUntenMin, spinAbUntenGelb, spinAbUntenRot, cbAbUntenInvers);
        l->addWidget(grpAnzeigebereichOben);
        l->addWidget(grpAnzeigebereichUnten);
    }
    PageControl->addTab(tabAnzeigebereiche, QStringLiteral("Anzeigebereiche"));

    // Tab "VU-Meter, Grafik & Dosis": three groups side by side.
    auto gruppe = [](const QString& title,
                     const QList<std::pair<QString, QWidget*>>& rows) -> QGroupBox* {
        auto* g = new QGroupBox(title);
        auto* l = new QGridLayout(g);
        int row = 0;
        for (const auto& [label, control] : rows) {
            if (control) {
                l->addWidget(new QLabel(label), row, 0);
                l->addWidget(control, row, 1);
            } else {
                l->addWidget(new QLabel(label), row, 0, 1, 2);
            }
            ++row;
        }
        l->setRowStretch(row, 1);
        l->setColumnStretch(1, 1);
        return g;
    };
    tabVU = new QWidget;
    {
        auto* l = new QHBoxLayout(tabVU);
        spinVuMin = spin(Vorgabe::VuMin);
        spinVuGelb = spin(Vorgabe::VuGelb);
        spinVuRot = spin(Vorgabe::VuRot);
        spinVuMax = spin(Vorgabe::VuMax);
        cmbVuModus = new QComboBox;
        l->addWidget(
            gruppe(QStringLiteral(" VU-Meter: "), {{QStringLiteral("Min:"), spinVuMin},
                                                   {QStringLiteral("Gelb:"), spinVuGelb},
                                                   {QStringLiteral("Rot:"), spinVuRot},
                                                   {QStringLiteral("Max:"), spinVuMax},
                                                   {QStringLiteral("Modus:"), cmbVuModus}}));
        spinGrafikMin = spin(Vorgabe::GrafikMin);
        spinGrafikGelb = spin(Vorgabe::GrafikGelb);
        spinGrafikRot = spin(Vorgabe::GrafikRot);
        spinGrafikMax = spin(Vorgabe::GrafikMax);
        spinGrafikPeakGelb = spin(Vorgabe::GrafikPeakGelb);
        spinGrafikPeakRot = spin(Vorgabe::GrafikPeakRot);
        l->addWidget(gruppe(QStringLiteral(" Grafik: "),
                            {{QStringLiteral("Min:"), spinGrafikMin},
                             {QStringLiteral("Gelb:"), spinGrafikGelb},
                             {QStringLiteral("Rot:"), spinGrafikRot},
                             {QStringLiteral("Max:"), spinGrafikMax},
                             {QStringLiteral("Peak Gelb:"), spinGrafikPeakGelb},
                             {QStringLiteral("Peak Rot:"), spinGrafikPeakRot}}));
        spinDosis1 = spin(Vorgabe::Dosis);
        spinDosis2 = spin(Vorgabe::Dosis);
        // The first row is such a heading without a control.
        l->addWidget(gruppe(QStringLiteral(" Dosis: "),
                            {{QStringLiteral("Pegel, der 100% entspricht"), nullptr},
                             {QStringLiteral("Kanal 1 (A/L)"), spinDosis1},
                             {QStringLiteral("Kanal 2 (R)"), spinDosis2}}));
    }
    // The doubled ampersand shows as one "&".
    PageControl->addTab(tabVU, QStringLiteral("VU-Meter, Grafik && Dosis"));

    // Tab "Style".
    tabStyle = new QWidget;
    {
        auto* l = new QGridLayout(tabStyle);
        cmbStyles = new QComboBox;
        auto farbe = [](TAlphaColor color) {
            auto* c = new TColorComboBox;
            c->SetColor(color);
            return c;
        };
        cmbHintergrund = farbe(Vorgabe::Hintergrund);
        cmbSchrift = farbe(Vorgabe::Schrift);
        cmbStift = farbe(Vorgabe::Stift);
        cmbGruen = farbe(Vorgabe::Gruen);
        cmbGelb = farbe(Vorgabe::Gelb);
        cmbRot = farbe(Vorgabe::Rot);
        btnFarbschema = new QPushButton(QStringLiteral("v"));
        btnFarbschema->setAutoDefault(false);
        // Twice the font height gives a narrow square-ish button that scales with the font.
        btnFarbschema->setFixedWidth(btnFarbschema->fontMetrics().height() * 2);
        cbLogoInvers = new QCheckBox(QStringLiteral("Logo dunkel"));
        // Rows 0 to 6 hold style and colours, so the green colour is in row 4.
        const std::pair<QString, QWidget*> rows[] = {
            {QStringLiteral("Style"), cmbStyles},
            {QStringLiteral("Hintergrundfarbe:"), cmbHintergrund},
            {QStringLiteral("Schriftfarbe:"), cmbSchrift},
            {QStringLiteral("Stiftfarbe:"), cmbStift},
            {QStringLiteral("Farbe \"grün\""), cmbGruen},
            {QStringLiteral("Farbe \"gelb\""), cmbGelb},
            {QStringLiteral("Farbe \"rot\""), cmbRot},
        };
        int row = 0;
        for (const auto& [label, control] : rows) {
            l->addWidget(new QLabel(label), row, 0);
            l->addWidget(control, row, 1);
            ++row;
        }
        // The scheme button sits beside the green colour, the first of the three colours a scheme
        // sets.
        l->addWidget(btnFarbschema, 4, 2);
        // The check box takes row 7, after the loop, and the stretch goes below it.
        l->addWidget(cbLogoInvers, row++, 1);
        l->setRowStretch(row, 1);
        l->setColumnStretch(1, 1);
    }
    PageControl->addTab(tabStyle, QStringLiteral("Style"));

    // Parented to the dialog, so it is destroyed with it.
    PopupMenu1 = new QMenu(this);
    miGruen = PopupMenu1->addAction(QStringLiteral("Farbschema \"Grün\""));
    miGrau = PopupMenu1->addAction(QStringLiteral("Farbschema \"Grau\""));
    miBlau = PopupMenu1->addAction(QStringLiteral("Farbschema \"Blau\""));

    // The dialog opens on the third tab, VU-Meter, Grafik & Dosis.
    PageControl->setCurrentIndex(2);
}

void TfrmSettings::BindHandlers() {
    // Handlers run on events: an error is reported, never thrown across the event loop.
    auto handler = [this](void (TfrmSettings::*h)()) {
        // Wraps a member function without parameters, so signals with arguments connect to it and
        // drop their arguments.
        return [this, h] { ErrorReporting::Guarded([this, h] { (this->*h)(); }); };
    };
    connect(cmbEinstellungen, &QComboBox::currentIndexChanged, this,
            handler(&TfrmSettings::cmbEinstellungenChange));
    connect(btnAdd, &QPushButton::clicked, this, handler(&TfrmSettings::btnAddClick));
    // Closing goes through accept and hence done, which stores pending name and remark edits.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // The filter catches focus leaving these fields, which is when name and remarks are written.
    edtName->installEventFilter(this);
    memBemerkung->installEventFilter(this);

    // Picks the change signal by the control's type; a widget of none of these types is left
    // unconnected. The colour boxes are tried before QComboBox, so a colour box that is also a
    // QComboBox still connects to ColorChanged and not to its index.
    auto onChange = [&](QWidget* w, void (TfrmSettings::*h)()) {
        if (auto* s = qobject_cast<QDoubleSpinBox*>(w))
            connect(s, &QDoubleSpinBox::valueChanged, this, handler(h));
        else if (auto* c = qobject_cast<TColorComboBox*>(w))
            connect(c, &TColorComboBox::ColorChanged, this, handler(h));
        else if (auto* c = qobject_cast<QComboBox*>(w))
            connect(c, &QComboBox::currentIndexChanged, this, handler(h));
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            connect(b, &QCheckBox::toggled, this, handler(h));
    };
    // Any control of either area rewrites both areas completely.
    for (QWidget* w : std::initializer_list<QWidget*>{
             cmbAbObenValue, cmbAbObenKanal, spinAbObenMin, spinAbObenGelb, spinAbObenRot,
             cbAbObenInvers, cmbAbUntenValue, cmbAbUntenKanal, spinAbUntenMin, spinAbUntenGelb,
             spinAbUntenRot, cbAbUntenInvers})
        onChange(w, &TfrmSettings::cmbAbObenValueChange);
    // VU and graphics share one handler that writes both groups.
    for (QWidget* w : std::initializer_list<QWidget*>{
             spinVuMin, spinVuGelb, spinVuRot, spinVuMax, cmbVuModus, spinGrafikMin, spinGrafikGelb,
             spinGrafikRot, spinGrafikMax, spinGrafikPeakGelb, spinGrafikPeakRot})
        onChange(w, &TfrmSettings::spinVuMinChange);
    for (QWidget* w : std::initializer_list<QWidget*>{spinDosis1, spinDosis2})
        onChange(w, &TfrmSettings::spinDosis1Change);
    for (QWidget* w :
         std::initializer_list<QWidget*>{cmbStyles, cmbHintergrund, cmbSchrift, cmbStift, cmbGruen,
                                         cmbGelb, cmbRot, cbLogoInvers})
        onChange(w, &TfrmSettings::cmbStylesChange);

    connect(btnFarbschema, &QPushButton::clicked, this, handler(&TfrmSettings::btnFarbschemaClick));
    // Each menu item passes itself, so one handler can tell the schemes apart.
    for (QAction* item : {miGruen, miGrau, miBlau}) {
        connect(item, &QAction::triggered, this,
                [this, item] { ErrorReporting::Guarded([this, item] { miGruenClick(item); }); });
    }
}

// Treats focus loss as the end of an edit, except when the focus goes to a popup such as the
// field's context menu, which returns to the field afterwards.
bool TfrmSettings::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        if (watched == edtName)
            ErrorReporting::Guarded([this] { edtNameExit(); });
        else if (watched == memBemerkung)
            ErrorReporting::Guarded([this] { memBemerkungExit(); });
    }
    // The event is passed on, so the field still handles its own focus loss.
    return QDialog::eventFilter(watched, event);
}

// Every way of closing, by button, Escape or the window's frame, ends in done, so the final save
// runs exactly here.
void TfrmSettings::done(int r) {
    ErrorReporting::Guarded([this] { FormClose(); });
    QDialog::done(r);
}

// --- Lists ----------------------------------------------------------------------------------

void TfrmSettings::Init() {
    // Filling an empty list would select its first entry; the lists start without selection,
    // and filling them writes nothing.
    const QStringList werte =
        CatalogueNames(FMyInfo, QStringLiteral("AB_Allgemein"), QStringLiteral("AB_"));
    // Both areas offer the same catalogue of values.
    for (QComboBox* c : {cmbAbObenValue, cmbAbUntenValue}) {
        const QSignalBlocker blocker(c);
        c->addItems(werte);
        // Without the blocker and -1, adding to an empty list would select its first entry and
        // could write it into a preset.
        c->setCurrentIndex(-1);
    }
    {
        const QSignalBlocker blocker(cmbVuModus);
        // Cleared before filling, so a second call does not double the modes.
        cmbVuModus->clear();
        cmbVuModus->addItems(
            CatalogueNames(FMyInfo, QStringLiteral("VU_Allgemein"), QStringLiteral("VU_")));
        cmbVuModus->setCurrentIndex(-1);
    }
    LoadStyleNames();
}

// The empty first entry lets a preset choose no style; the list is not cleared, so this runs once,
// from Init.
void TfrmSettings::LoadStyleNames() {
    const QSignalBlocker blocker(cmbStyles);
    cmbStyles->addItem(QString());
    cmbStyles->addItems(StyleFileNames(FRoot));
    cmbStyles->setCurrentIndex(-1);
}

// Fills the dialog's preset list, which loads its first preset, then takes over the main window's
// selection when the dialog's list is long enough.
void TfrmSettings::ComboAufbauenIntern() {
    ComboAufbauen(cmbEinstellungen, FMyIni);
    // The count as listed: an unreadable "Count" has just become the four defaults, a negative
    // one lists nothing, and a huge one lists no more than the list holds. Added presets go to
    // the first free section after the listed ones, so no preset is overwritten.
    FCount = cmbEinstellungen->count();
    // Adding is possible only while the listed presets stay below the cap.
    btnAdd->setEnabled(FCount < MaxPresets);
    // An index beyond the dialog's list is ignored, leaving the preset ComboAufbauen selected.
    if (FMainList && FMainList->currentIndex() < cmbEinstellungen->count())
        cmbEinstellungen->setCurrentIndex(FMainList->currentIndex());
}

// The current index is still in range after a rename, so ComboAufbauen emits no change and nothing
// is reloaded.
void TfrmSettings::ListeAktualisieren() {
    // The names are read again; the position stays, so the preset being edited stays shown.
    ComboAufbauen(cmbEinstellungen, FMyIni);
}

// --- Loading a preset -----------------------------------------------------------------------

void TfrmSettings::cmbEinstellungenChange() {
    // Flushes the edits of the previous preset before the new one is shown; the edits themselves
    // are already in memory.
    DateiSchreiben();
    LoadEinstellungen();
}

// Loads every control from the selected preset's section; keys not held show the Vorgabe defaults.
void TfrmSettings::LoadEinstellungen() {
    const int index = cmbEinstellungen->currentIndex();
    // Nothing is selected when the list is empty; FSec keeps its value.
    if (index < 0)
        return;
    // Without the lock, setting the first control of a group would run that group's handler and
    // write the group's other, still old, values into the new section.
    const TSperre sperre(FSperren);
    // FSec is set before anything else, so any later write goes to the preset just loaded.
    FSec = PresetSection(index);
    const TCustomIniFile* ini = FMyIni;
    auto text = [&](const QString& key) { return ini->ReadString(FSec, key, QString()); };
    auto zahl = [&](TSettingsSpinBox* spin, const QString& key, double def) {
        spin->setValue(ini->ReadFloat(FSec, key, def));
    };
    auto schalter = [&](QCheckBox* box, const QString& key) {
        box->setChecked(ini->ReadBool(FSec, key, false));
    };
    auto farbe = [&](TColorComboBox* box, const QString& key, TAlphaColor def) {
        box->SetColor(ReadColor(ini, FSec, key, def));
    };

    edtName->setText(ini->ReadString(FSec, QStringLiteral("Name"), PresetDefaultName()));
    // Marks the freshly loaded name as unchanged, so the loaded text is not taken as an edit.
    edtName->setModified(false);

    // The stored line count is kept between 0 and kSettingsMaxRemarkLines, so a negative or huge
    // count cannot run the loop wild.
    const int zeilen = std::clamp(ini->ReadInteger(FSec, QStringLiteral("Bemerkung_Zeilenzahl"), 0),
                                  0, kSettingsMaxRemarkLines);
    QStringList bemerkung;
    // Lines are read from "Bemerkung_1" up to the count.
    for (int i = 1; i <= zeilen; ++i)
        bemerkung << text(QStringLiteral("Bemerkung_") + QString::number(i));
    // Clearing first replaces the previous preset's remarks even if the new text is empty.
    memBemerkung->clear();
    memBemerkung->setPlainText(bemerkung.join(QLatin1Char('\n')));
    memBemerkung->document()->setModified(false);

    SetComboText(cmbAbObenValue, text(QStringLiteral("AbObenWert")));
    SetComboText(cmbAbObenKanal, text(QStringLiteral("AbObenKanal")));
    zahl(spinAbObenMin, QStringLiteral("AbObenMin"), Vorgabe::AbMin);
    zahl(spinAbObenGelb, QStringLiteral("AbObenGelb"), Vorgabe::AbGelb);
    zahl(spinAbObenRot, QStringLiteral("AbObenRot"), Vorgabe::AbRot);
    schalter(cbAbObenInvers, QStringLiteral("AbObenInvers"));
    SetComboText(cmbAbUntenValue, text(QStringLiteral("AbUntenWert")));
    SetComboText(cmbAbUntenKanal, text(QStringLiteral("AbUntenKanal")));
    zahl(spinAbUntenMin, QStringLiteral("AbUntenMin"), Vorgabe::AbMin);
    zahl(spinAbUntenGelb, QStringLiteral("AbUntenGelb"), Vorgabe::AbGelb);
    zahl(spinAbUntenRot, QStringLiteral("AbUntenRot"), Vorgabe::AbRot);
    schalter(cbAbUntenInvers, QStringLiteral("AbUntenInvers"));

    zahl(spinVuMin, QStringLiteral("VuMin"), Vorgabe::VuMin);
    zahl(spinVuGelb, QStringLiteral("VuGelb"), Vorgabe::VuGelb);
    zahl(spinVuRot, QStringLiteral("VuRot"), Vorgabe::VuRot);
    zahl(spinVuMax, QStringLiteral("VuMax"), Vorgabe::VuMax);
    SetComboText(cmbVuModus, text(QStringLiteral("VuModus")));
    zahl(spinGrafikMin, QStringLiteral("GrafikMin"), Vorgabe::GrafikMin);
    zahl(spinGrafikGelb, QStringLiteral("GrafikGelb"), Vorgabe::GrafikGelb);
    zahl(spinGrafikRot, QStringLiteral("GrafikRot"), Vorgabe::GrafikRot);
    zahl(spinGrafikMax, QStringLiteral("GrafikMax"), Vorgabe::GrafikMax);
    zahl(spinGrafikPeakGelb, QStringLiteral("GrafikPeakGelb"), Vorgabe::GrafikPeakGelb);
    zahl(spinGrafikPeakRot, QStringLiteral("GrafikPeakRot"), Vorgabe::GrafikPeakRot);
    zahl(spinDosis1, QStringLiteral("Dosis1"), Vorgabe::Dosis);
    zahl(spinDosis2, QStringLiteral("Dosis2"), Vorgabe::Dosis);

    SetComboText(cmbStyles, text(QStringLiteral("Style")));
    farbe(cmbHintergrund, QStringLiteral("Hintergrund"), Vorgabe::Hintergrund);
    farbe(cmbSchrift, QStringLiteral("Schrift"), Vorgabe::Schrift);
    farbe(cmbStift, QStringLiteral("Stift"), Vorgabe::Stift);
    farbe(cmbGruen, QStringLiteral("Gruen"), Vorgabe::Gruen);
    farbe(cmbGelb, QStringLiteral("Gelb"), Vorgabe::Gelb);
    farbe(cmbRot, QStringLiteral("Rot"), Vorgabe::Rot);
    schalter(cbLogoInvers, QStringLiteral("LogoInvers"));
}

// --- Writing a preset -----------------------------------------------------------------------

void TfrmSettings::Schreiben(const QString& key, const QString& value) {
    // Before any preset was shown (an empty preset list) there is no section to write to.
    if (FSec.isEmpty())
        return;
    // Every value is passed through IniSingleLine before it is written, so one value always
    // occupies one ini line.
    FMyIni->WriteString(FSec, key, IniSingleLine(value));
}

// Returns the list's text when an entry is selected or no section is shown, and otherwise the
// value already stored under key.
QString TfrmSettings::AuswahlText(const QComboBox* combo, const QString& key) const {
    // A stored name the list does not hold (no station connected yet, a style file missing or
    // spelt differently) leaves the list without selection; a change of another control of the
    // group must not erase it. The empty style entry, chosen, is written as empty.
    if (combo->currentIndex() >= 0 || FSec.isEmpty())
        return ComboText(combo);
    return FMyIni->ReadString(FSec, key, QString());
}

namespace {
// Numbers are stored through FloatToStr, the same form ReadFloat reads back when loading.
QString Zahl(const QDoubleSpinBox* spin) {
    return FloatToStr(spin->value());
}
// Switches are stored as "1" or "0", which ReadBool reads back.
QString Schalter(const QCheckBox* box) {
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

// Writes all keys of both display areas, whichever control changed.
void TfrmSettings::cmbAbObenValueChange() {
    if (FSperren)
        return;
    auto bereich = [this](const QString& pre, const QComboBox* value, const QComboBox* kanal,
                          const TSettingsSpinBox* min, const TSettingsSpinBox* gelb,
                          const TSettingsSpinBox* rot, const QCheckBox* invers) {
        // Without a catalogue no value is selected: the stored one stays.
        const QString wert = ComboText(value);
        // An empty value is skipped, so the stored value survives while the value list is empty.
        if (!wert.isEmpty())
            Schreiben(pre + QStringLiteral("Wert"), wert);
        // The channel keeps its stored text when the list holds no match for it.
        Schreiben(pre + QStringLiteral("Kanal"), AuswahlText(kanal, pre + QStringLiteral("Kanal")));
        Schreiben(pre + QStringLiteral("Min"), Zahl(min));
        Schreiben(pre + QStringLiteral("Gelb"), Zahl(gelb));
        Schreiben(pre + QStringLiteral("Rot"), Zahl(rot));
        Schreiben(pre + QStringLiteral("Invers"), Schalter(invers));
    };
    bereich(QStringLiteral("AbOben"), cmbAbObenValue, cmbAbObenKanal, spinAbObenMin, spinAbObenGelb,
            spinAbObenRot, cbAbObenInvers);
    bereich(QStringLiteral("AbUnten"), cmbAbUntenValue, cmbAbUntenKanal, spinAbUntenMin,
            spinAbUntenGelb, spinAbUntenRot, cbAbUntenInvers);
}

// Writes the VU and graphics groups together, whichever spin box or mode changed.
void TfrmSettings::spinVuMinChange() {
    if (FSperren)
        return;
    Schreiben(QStringLiteral("VuMin"), Zahl(spinVuMin));
    Schreiben(QStringLiteral("VuGelb"), Zahl(spinVuGelb));
    Schreiben(QStringLiteral("VuRot"), Zahl(spinVuRot));
    Schreiben(QStringLiteral("VuMax"), Zahl(spinVuMax));
    // The mode keeps its stored text when the catalogue does not list it.
    Schreiben(QStringLiteral("VuModus"), AuswahlText(cmbVuModus, QStringLiteral("VuModus")));
    Schreiben(QStringLiteral("GrafikMin"), Zahl(spinGrafikMin));
    Schreiben(QStringLiteral("GrafikGelb"), Zahl(spinGrafikGelb));
    Schreiben(QStringLiteral("GrafikRot"), Zahl(spinGrafikRot));
    Schreiben(QStringLiteral("GrafikMax"), Zahl(spinGrafikMax));
    Schreiben(QStringLiteral("GrafikPeakGelb"), Zahl(spinGrafikPeakGelb));
    Schreiben(QStringLiteral("GrafikPeakRot"), Zahl(spinGrafikPeakRot));
}

// Both dose levels are written together.
void TfrmSettings::spinDosis1Change() {
    if (FSperren)
        return;
    Schreiben(QStringLiteral("Dosis1"), Zahl(spinDosis1));
    Schreiben(QStringLiteral("Dosis2"), Zahl(spinDosis2));
}

// Writes the style and all colours; a style not found in the list stays stored.
void TfrmSettings::cmbStylesChange() {
    if (FSperren)
        return;
    Schreiben(QStringLiteral("Style"), AuswahlText(cmbStyles, QStringLiteral("Style")));
    Schreiben(QStringLiteral("Hintergrund"), ColorText(cmbHintergrund->Color()));
    Schreiben(QStringLiteral("Schrift"), ColorText(cmbSchrift->Color()));
    Schreiben(QStringLiteral("Stift"), ColorText(cmbStift->Color()));
    Schreiben(QStringLiteral("Gruen"), ColorText(cmbGruen->Color()));
    Schreiben(QStringLiteral("Gelb"), ColorText(cmbGelb->Color()));
    Schreiben(QStringLiteral("Rot"), ColorText(cmbRot->Color()));
    Schreiben(QStringLiteral("LogoInvers"), Schalter(cbLogoInvers));
}

// Nothing is written before a preset is shown.
void TfrmSettings::edtNameExit() {
    if (FSec.isEmpty())
        return;
    // The name is written on every focus loss, changed or not.
    Schreiben(QStringLiteral("Name"), edtName->text());
    // Marks the field as unchanged again after its text has been stored.
    edtName->setModified(false);
    // Only the names are refreshed: returning here to the main window's preset would load
    // another preset behind the user's back, and the next edits would land in it unnoticed.
    ListeAktualisieren();
}

// Writes the line count and each line; before a preset is shown nothing is written.
void TfrmSettings::memBemerkungExit() {
    if (FSec.isEmpty())
        return;
    const QStringList zeilen = MemoLines(memBemerkung->toPlainText());
    Schreiben(QStringLiteral("Bemerkung_Zeilenzahl"), QString::number(zeilen.size()));
    for (qsizetype i = 0; i < zeilen.size(); ++i)
        Schreiben(QStringLiteral("Bemerkung_") + QString::number(i + 1), zeilen.at(i));
    memBemerkung->document()->setModified(false);
}

void TfrmSettings::btnAddClick() {
    // A "Count" below the presets the file holds (negative, unreadable, edited by hand) must
    // not make the new preset overwrite one of them: it goes to the first free section, and
    // the presets it passes are listed again.
    const int neu = FirstFreePreset(*FMyIni, FCount, MaxPresets);
    // Past the cap nothing is written and the button stays off.
    if (neu >= MaxPresets) {
        btnAdd->setEnabled(false);
        return;
    }
    // The count is raised before the section is written, so the new preset is listed the next time
    // the list is read.
    FMyIni->WriteInteger(QStringLiteral("Einstellungen"), QStringLiteral("Count"), neu + 1);
    FMyIni->WriteString(PresetSection(neu), QStringLiteral("Name"), PresetDefaultName());
    // Also lists the held presets skipped between the old count and the new one.
    for (int i = FCount; i <= neu; ++i)
        cmbEinstellungen->addItem(
            FMyIni->ReadString(PresetSection(i), QStringLiteral("Name"), PresetDefaultName()));
    FCount = neu + 1;
    // The change of selection makes the new preset the one edited, so later changes write to its
    // section.
    cmbEinstellungen->setCurrentIndex(neu);
    LoadEinstellungen();
    cmbEinstellungenChange();
    // The button turns off once the cap is reached.
    btnAdd->setEnabled(FCount < MaxPresets);
}

// --- Colour schemes -------------------------------------------------------------------------

void TfrmSettings::btnFarbschemaClick() {
    // Right under the button: a point taken from the button's place within its tab would put
    // the menu higher up, over other controls, by the height of the top bar and the tabs.
    PopupMenu1->popup(btnFarbschema->mapToGlobal(QPoint(0, btnFarbschema->height())));
}

// Sets the scheme's three colours; the other colours stay as they are.
void TfrmSettings::miGruenClick(QAction* Sender) {
    // Each assignment is a change of its colour box and writes the style group.
    auto FarbenSetzen = [this](const TFarbschema& f) {
        cmbGruen->SetColor(f.Gruen);
        cmbGelb->SetColor(f.Gelb);
        cmbRot->SetColor(f.Rot);
    };
    // Sender is compared with the three menu actions; any other action changes nothing.
    if (Sender == miGruen)
        FarbenSetzen(Farbschema(TFarbschemaArt::Gruen));
    else if (Sender == miGrau)
        FarbenSetzen(Farbschema(TFarbschemaArt::Grau));
    else if (Sender == miBlau)
        FarbenSetzen(Farbschema(TFarbschemaArt::Blau));
}

// --- Writing the file -----------------------------------------------------------------------

bool TfrmSettings::DateiSchreiben() {
    // Returns whether the flush succeeded.
    try {
        FMyIni->UpdateFile();
        // A success forgets the last error, so a later failure with the same text is reported
        // again.
        FLetzterSchreibfehler.clear();
        return true;
    } catch (const std::exception& e) {
        // The presets stay in memory as edited; the user learns why the disk refused them.
        const QString text = ExceptionText(e);
        // Reports an error only when its text differs from the last one, so switching presets on a
        // refusing disk does not repeat the same message.
        if (text != FLetzterSchreibfehler) {
            FLetzterSchreibfehler = text;
            ErrorReporting::ReportError(text);
        }
        return false;
    }
}

// Stores the field still being edited, then flushes once more.
void TfrmSettings::FormClose() {
    // A name or remark still being typed counts as entered.
    if (focusWidget() == edtName)
        edtNameExit();
    else if (focusWidget() == memBemerkung)
        memBemerkungExit();
    // Closing tells once more when the file still cannot be written.
    FLetzterSchreibfehler.clear();
    DateiSchreiben();
}
