#include "foXL2OSX.h"

#include "Clock.h"
#include "ErrorReporting.h"
#include "FormatSettings.h"
#include "uXL2Batches.h"
#include "uXL2Grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

TfrmXL2* frmXL2 = nullptr;

namespace {

// One event of the user interface: a silent abort ends it, any other error is shown by the
// central error reporting and never crosses the event loop.
template <class F> void handleEvent(F&& f) {
    try {
        f();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ErrorReporting::ReportError(e);
    }
}

// Drops lines from the top until the document holds at most kMemoMaxZeichen characters; a
// single longer line loses its start.
void keepTail(QTextDocument* doc) {
    const int excess = doc->characterCount() - TfrmXL2::kMemoMaxZeichen;
    if (excess <= 0)
        return;
    int cut = excess;
    const QTextBlock b = doc->findBlock(excess);
    if (b.isValid() && b.position() < excess && b.next().isValid())
        cut = b.next().position();
    QTextCursor c(doc);
    c.setPosition(0);
    c.setPosition(cut, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

// A document always holds one block, so an empty one holds either no line or one empty line.
// The first block carries this mark once the memo holds a line.
constexpr int kHoldsLine = 1;

// Appends text as a new line, also an empty one; the meter's line ends become the memo's.
void appendLine(QPlainTextEdit* memo, QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    if (text.endsWith(u'\n'))
        text.chop(1);
    QTextDocument* doc = memo->document();
    if (doc->isEmpty() && doc->firstBlock().userState() == kHoldsLine) {
        // appendPlainText would write into that one empty line instead of adding one.
        QTextCursor c(doc);
        c.movePosition(QTextCursor::End);
        c.insertBlock();
        c.insertText(text);
    } else {
        memo->appendPlainText(text);
    }
    keepTail(doc);
    doc->firstBlock().setUserState(kHoldsLine);
}

QPlainTextEdit* newMemo(QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setReadOnly(true);
    memo->setUndoRedoEnabled(false); // an undo history would keep every line ever shown
    memo->setMaximumBlockCount(TfrmXL2::kMemoMaxZeilen);
    return memo;
}

const QString kMOM = QStringLiteral("MOM");
const QString kKORI = QStringLiteral("KORI");
const QString kKALI = QStringLiteral("KALI");
const QString kID = QStringLiteral("ID");

} // namespace

TfrmXL2::TfrmXL2(QWidget* parent) : QDialog(parent) {
    BuildComponents();
    FormCreate();
    FitGrid();
}

TfrmXL2::~TfrmXL2() {
    Timer1->stop();
    XComPort.AfterOpen = nullptr;
    XComPort.AfterClose = nullptr;
    XComPort.OnError = nullptr;
}

void TfrmXL2::BuildComponents() {
    setWindowTitle(QStringLiteral("Form1"));
    resize(764, 480);

    XComPort.BaudRate = 9600;
    XComPort.DataBits = QSerialPort::Data8;
    XComPort.Parity = QSerialPort::NoParity;
    XComPort.StopBits = QSerialPort::OneStop;
    XComPort.AfterOpen = [this](TXComPort& s) { XComPortAfterOpen(s); };
    XComPort.AfterClose = [this](TXComPort& s) { XComPortAfterClose(s); };
    XComPort.OnError = [this](TXComPort& s, const EComError& e, TComAction& a) {
        XComPortError(s, e, a);
    };

    Timer1 = new QTimer(this);
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, &TfrmXL2::Timer1Timer);

    TabControl1 = new QTabWidget(this);
    tabXL2 = new QWidget;
    tabKalibrieren = new QWidget;
    tabKorrekturwerte = new QWidget;
    tabProtokoll = new QWidget;
    TabControl1->addTab(tabXL2, QStringLiteral("XL2"));
    TabControl1->addTab(tabKalibrieren, QStringLiteral("Kalibrieren"));
    TabControl1->addTab(tabKorrekturwerte, QStringLiteral("Korrekturwerte"));
    TabControl1->addTab(tabProtokoll, QStringLiteral("Protokoll"));

    cbXl2Protokollieren = new QCheckBox(QStringLiteral("Antworten protokollieren"), tabProtokoll);
    cbXl2Protokollieren->setGeometry(8, 8, 209, 19);
    memProtokoll = newMemo(tabProtokoll);
    auto* protLayout = new QVBoxLayout(tabProtokoll);
    protLayout->setContentsMargins(8, 30, 8, 8);
    protLayout->addWidget(memProtokoll);

    cmbXl2DeviceNames = new QComboBox(tabXL2);
    cmbXl2DeviceNames->setGeometry(16, 16, 569, 29);
    cmbXl2DeviceNames->setEnabled(false);
    btnXl2Open = new QPushButton(QStringLiteral("Verbinden"), tabXL2);
    btnXl2Open->setGeometry(599, 16, 133, 29);
    btnXl2Open->setEnabled(false);
    connect(btnXl2Open, &QPushButton::clicked, this, &TfrmXL2::btnXl2OpenClick);

    sgWerte = new QTableWidget(100, XL2Grid::kColumns, tabXL2);
    sgWerte->setGeometry(16, 72, XL2Grid::kWidth, XL2Grid::kHeight);
    sgWerte->verticalHeader()->hide();
    sgWerte->verticalHeader()->setMinimumSectionSize(1);
    // The rows below the timer stay empty: nothing to scroll to.
    for (int row = XL2Grid::kShownRows; row < sgWerte->rowCount(); ++row)
        sgWerte->setRowHidden(row, true);
    sgWerte->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One line per cell: the grid is sized to fit each text on it.
    sgWerte->setWordWrap(false);

    memInit = newMemo(tabXL2);
    memInit->setGeometry(224, 72, 509, 289);

    btnClose = new QPushButton(QStringLiteral("Dialog schließen"), this);
    btnClose->setGeometry(535, 432, 221, 37);
    // Closing only hides the dialog: the port and the poll go on.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmXL2::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    TabControl1->setGeometry(8, 8, width() - 16, height() - 68);
    btnClose->move(width() - 229, height() - 48);
}

void TfrmXL2::showEvent(QShowEvent* event) {
    // A style loaded since the last showing may have changed the grid's font or padding.
    FitGrid();
    QDialog::showEvent(event);
}

void TfrmXL2::FitGrid() {
    // The table's own measure of its cells (public only as an item view's).
    const QAbstractItemView* view = sgWerte;
    XL2Grid::Needs needs;
    for (int col = 0; col < XL2Grid::kColumns; ++col)
        needs.columnWidths[col] = view->sizeHintForColumn(col);
    for (int row = 0; row < XL2Grid::kShownRows; ++row)
        needs.rowHeight = std::max(needs.rowHeight, view->sizeHintForRow(row));
    // As the grid sizes its header.
    const QHeaderView* header = sgWerte->horizontalHeader();
    needs.headerHeight = std::max(header->minimumHeight(), header->sizeHint().height());
    needs.frameWidth = sgWerte->frameWidth();
    const XL2Grid::Layout layout = XL2Grid::Arrange(needs);
    for (int col = 0; col < XL2Grid::kColumns; ++col)
        sgWerte->setColumnWidth(col, layout.columnWidths[col]);
    sgWerte->verticalHeader()->setDefaultSectionSize(layout.rowHeight);
    sgWerte->resize(layout.width, layout.height);
}

void TfrmXL2::FormCreate() {
    const QStringList devices = TXComPort::EnumDevices();
    if (!devices.isEmpty()) {
        cmbXl2DeviceNames->addItems(devices);
        cmbXl2DeviceNames->setCurrentIndex(0);
        cmbXl2DeviceNames->setEnabled(true);
        btnXl2Open->setEnabled(true);
    }
    TabControl1->setCurrentWidget(tabXL2);
    Beschriften();
}

void TfrmXL2::Beschriften() {
    sgWerte->setHorizontalHeaderLabels({QString(), QStringLiteral("A"), QStringLiteral("C")});
    const QStringList captions{QStringLiteral("LF"),        QStringLiteral("LS"),
                               QStringLiteral("Lpeak"),     QStringLiteral("LpeakH"),
                               QStringLiteral("Leq Block"), QStringLiteral("Leq dt"),
                               QStringLiteral("k1 / k2")};
    for (int row = 0; row < captions.size(); ++row)
        SetZelle(0, row, captions.at(row));
}

QString TfrmXL2::Zelle(int col, int row) const {
    const QTableWidgetItem* item = sgWerte->item(row, col);
    return item ? item->text() : QString();
}

void TfrmXL2::SetZelle(int col, int row, const QString& text) {
    QTableWidgetItem* item = sgWerte->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        sgWerte->setItem(row, col, item);
    }
    item->setText(text);
}

void TfrmXL2::btnXl2OpenClick() {
    handleEvent([this] {
        XComPort.SetDeviceName(cmbXl2DeviceNames->currentText());
        XComPort.SetActive(!XComPort.Active());
    });
}

void TfrmXL2::UpdateControls() {
    const bool open = XComPort.Active();
    btnXl2Open->setText(open ? QStringLiteral("Trennen") : QStringLiteral("Verbinden"));
    cmbXl2DeviceNames->setEnabled(!open);
}

void TfrmXL2::XComPortAfterOpen(TXComPort&) {
    UpdateControls();
    DoInit();
}

void TfrmXL2::XComPortAfterClose(TXComPort&) {
    UpdateControls();
}

void TfrmXL2::XComPortError(TXComPort&, const EComError& E, TComAction& Action) {
    appendLine(memInit, QStringLiteral("Error ") + QString::number(E.ErrorCode()) +
                            QStringLiteral(": ") + E.Message());
    Action = caAbort;
}

void TfrmXL2::DoInit() {
    InitProt(isInit, QStringLiteral("Initialisierung gestartet: ") +
                         FormatDateTime(QStringLiteral("hh:mm:ss"), Now()));
    // The step log shows the line before the meter is addressed. A click waits until the
    // dialogue has started.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A line left unfinished by an earlier connection is not part of this one.
    FPollZeilen.Clear();
    SendText(kID, XL2Batches::Identifikation());
}

void TfrmXL2::InitProt(TXl2InitSteps step, const QString& text) {
    FXl2InitSteps = step;
    appendLine(memInit, text);
}

void TfrmXL2::SendText(const QString& tag, const QByteArray& text) {
    FMess = tag;
    XComPort.WriteAnsiString(text);
    // The next tick comes 300 ms after this write.
    Timer1->stop();
    Timer1->start();
}

void TfrmXL2::Timer1Timer() {
    handleEvent([this] { Timer1TimerBody(); });
}

void TfrmXL2::Timer1TimerBody() {
    // Before the start every batch is followed by exactly one tick.
    if (FXl2InitSteps != isStart)
        Timer1->stop();
    if (!XComPort.Active())
        return;
    const QString reply = QString::fromLatin1(XComPort.ReadAnsiString());
    if (cbXl2Protokollieren->isChecked())
        appendLine(memProtokoll, reply);
    // A reader sends the next batch and so changes the tag: the order keeps any reply from
    // being read twice in one tick.
    if (FMess == kMOM)
        LeseMomentanwerte(reply);
    if (FMess == kKORI)
        LeseKorrekturwerte(reply);
    if (FMess == kKALI)
        LeseKalibrierungswerte(reply);
    if (FMess == kID) {
        InitProt(isInitDone, QStringLiteral("   Initialisierungsergebnis: ") + reply);
        InitProt(isKaliDaten, QStringLiteral("Kalibrierungsdaten abfragen"));
        SendText(kKALI, XL2Batches::Kalibrierung());
    }
    if (FXl2InitSteps == isStart)
        SendText(kMOM, XL2Batches::Abfrage());
}

void TfrmXL2::LeseKalibrierungswerte(const QString& reply) {
    const XL2Replies::TKalibrierung k = XL2Replies::ReadCalibration(reply, FKaliAlt);
    if (k.MitAbweichung && k.Abweichung != 0)
        SetJemalsKalibriert(true);
    // Also 0: then the next reading computes no deviation.
    FKaliAlt = k.Neu;
    InitProt(isKaliDatenDone,
             QStringLiteral("   Kalibrierungsergebnis: ") + XL2Replies::CalibrationLine(Now(), k));
    InitProt(isKoriDaten, QStringLiteral("Korrekturwerte abfragen"));
    SendText(kKORI, XL2Batches::Korrektur());
}

void TfrmXL2::LeseKorrekturwerte(const QString& reply) {
    // k1 and k2 are only logged; the poll reads its own with every reply.
    const XL2Replies::TKorrektur k = XL2Replies::ReadCorrection(reply, FZeile);
    InitProt(isKoriDatenDone,
             QStringLiteral("   Korrekturwerte: ") + XL2Replies::CorrectionLine(Now(), k));
    InitProt(isStart, QStringLiteral("Messung starten"));
    SendText(QString(), XL2Batches::Start());
}

void TfrmXL2::LeseMomentanwerte(const QString& reply) {
    XL2Replies::TXl2Poll poll{
        FZeile, FMomentanwerte, FDeziSek, FStatus,
        [this](int col, int row, const QString& text) { SetZelle(col, row, text); }};
    for (const QString& line : FPollZeilen.Feed(reply))
        XL2Replies::ReadPollLine(line, poll);
    sgWerte->viewport()->update();
}
