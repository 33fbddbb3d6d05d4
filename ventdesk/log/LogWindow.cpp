#include "LogWindow.h"

#include "ClassicFont.h"
#include "DateTimeSerial.h"
#include "Dialogs.h"
#include "LogChart.h"
#include "LogFile.h"
#include "LogSheet.h"
#include "ScreenFit.h"
#include "ValueStore.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>

#include <iterator>

// CreateForms assigns it; the destructor sets it back to null.
TForm3* Form3 = nullptr;

namespace {

constexpr int DefaultLogInterval = 10; // seconds
constexpr int SetupHeight = 74; // the buttons' row, and a line under it for the interval's note
constexpr int LegendWidth = 176; // room for "Exhaust control (%)" beside its swatch
constexpr int LegendPitch = 24;     // one check box row
constexpr int Margin = 8;

QPushButton* setupButton(QWidget* parent, const char* name, const QString& caption, int left)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, 22, 75, 27);
    return button;
}

// Saving asks before it replaces a file, as every save of the program does.
FileDialogOptions logFileDialog(bool save)
{
    return {{}, QStringLiteral("Log files|*.LOG"), QStringLiteral("LOG"), save, QStringLiteral("logs")};
}

} // namespace

TForm3::TForm3(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Log"));
    setFont(ClassicFont(8));
    setMinimumSize(870, 640);
    resize(1000, 700);
    move(0, 0);
    // LogSeries and LogItems share the index k. Colours, names and axes are filled in before the
    // chart is built on the series.
    for (int k = 0; k < LogSeriesCount; ++k) {
        LogSeries[k].colour = QColor::fromRgb(LogItems[k].colour);
        LogSeries[k].name = QString::fromUtf8(LogItems[k].caption);
        LogSeries[k].axis = LogItems[k].axis;
        LogSeries[k].axisScale = LogItems[k].axisScale;
    }
    QStringList axisUnits;
    for (const char* unit : LogAxisUnits)
        axisUnits << QString::fromUtf8(unit);

    createSetupGroup();
    createLegendGroup();
    Chart1 = new LogChart(LogSeries, LogSeriesCount, axisUnits, this);
    // Only the order of listing changes here; the series keep their own index.
    Chart1->setListOrder({std::begin(LegendOrder), std::end(LegendOrder)});
    Chart1->setObjectName(QStringLiteral("Chart1"));
    connect(Chart1, &LogChart::wheelDown, this, &TForm3::Chart1MouseWheelDown);
    connect(Chart1, &LogChart::wheelUp, this, &TForm3::Chart1MouseWheelUp);
    setTabOrder(CheckBoxLogP, Chart1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &TForm3::Timer1Timer);
    // The timer runs from here on, with or without a run: RecorderTick decides at each tick what
    // is due, so Start and Stop only change the recording state.
    Timer1->start(RecorderTickMs);
    // Carries the boxes' starting ticks to the series and the chart, so it needs the legend and
    // Chart1 to exist.
    CheckBoxClick();
    // Comes last because eventFilter lays out GroupBox1, GroupBox2 and Chart1, which must all
    // exist before the first resize arrives.
    ScreenFit::install(this)->surface()->installEventFilter(this);
}

TForm3::~TForm3()
{
    // The box loses the focus as the window goes, which would take its text for a choice
    // made after this window is gone.
    UpDownLogInt->blockSignals(true);
    if (Form3 == this)
        Form3 = nullptr;
}

void TForm3::createSetupGroup()
{
    GroupBox1 = new QGroupBox(QStringLiteral("Setup"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ButtonStart = setupButton(GroupBox1, "ButtonStart", QStringLiteral("Start Log"), 10);
    ButtonStop = setupButton(GroupBox1, "ButtonStop", QStringLiteral("Stop Log"), 92);
    ButtonClr = setupButton(GroupBox1, "ButtonClr", QStringLiteral("Clear Log"), 174);
    auto* intervalLabel = new QLabel(QStringLiteral("Log interval (sec)"), GroupBox1);
    intervalLabel->setGeometry(270, 22, 92, 27);
    UpDownLogInt = new QSpinBox(GroupBox1);
    UpDownLogInt->setObjectName(QStringLiteral("UpDownLogInt"));
    UpDownLogInt->findChild<QLineEdit*>()->setObjectName(QStringLiteral("Edit1"));
    UpDownLogInt->setRange(MinLogInterval, MaxLogInterval);
    UpDownLogInt->setValue(DefaultLogInterval);
    UpDownLogInt->setWrapping(false);
    // Typed text counts from Enter or leaving the box; text that is no whole number from
    // 2 to 60 cannot be typed or is put back to the interval in use.
    UpDownLogInt->setKeyboardTracking(false);
    UpDownLogInt->setAccessibleName(intervalLabel->text());
    UpDownLogInt->setGeometry(364, 24, 52, 23);
    intervalLabel->setBuddy(UpDownLogInt);
    // A number below the shortest interval is put back by the box: the note says why.
    LabelIntervalNote = new QLabel(QString::fromLatin1(ShortestIntervalText).arg(MinLogInterval), GroupBox1);
    LabelIntervalNote->setObjectName(QStringLiteral("LabelIntervalNote"));
    LabelIntervalNote->setGeometry(270, 52, 300, 16);
    LabelIntervalNote->hide();
    QLineEdit* intervalEdit = UpDownLogInt->findChild<QLineEdit*>();
    UpDownLogInt->installEventFilter(this);
    intervalEdit->installEventFilter(this);
    connect(intervalEdit, &QLineEdit::textEdited, LabelIntervalNote, &QWidget::hide);
    connect(UpDownLogInt, &QSpinBox::valueChanged, LabelIntervalNote, &QWidget::hide);
    connect(UpDownLogInt, &QSpinBox::valueChanged, this, &TForm3::choicesChanged);
    LabelLogging = new QLabel(QStringLiteral("Logging"), GroupBox1);
    LabelLogging->setObjectName(QStringLiteral("LabelLogging"));
    QFont loud = font();
    loud.setPixelSize(24);
    loud.setBold(true);
    loud.setItalic(true);
    LabelLogging->setFont(loud);
    QPalette red = LabelLogging->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    LabelLogging->setPalette(red);
    LabelLogging->setGeometry(436, 18, 120, 34);
    LabelLogging->hide();
    ButtonSave = setupButton(GroupBox1, "ButtonSave", QStringLiteral("Save Log"), 570);
    ButtonLoad = setupButton(GroupBox1, "ButtonLoad", QStringLiteral("Load Log"), 652);
    ButtonExport = setupButton(GroupBox1, "ButtonExport", QStringLiteral("Export CSV"), 734);
    connect(ButtonStart, &QPushButton::clicked, this, &TForm3::ButtonStartClick);
    connect(ButtonStop, &QPushButton::clicked, this, &TForm3::ButtonStopClick);
    connect(ButtonClr, &QPushButton::clicked, this, &TForm3::ButtonClrClick);
    connect(ButtonSave, &QPushButton::clicked, this, &TForm3::ButtonSaveClick);
    connect(ButtonLoad, &QPushButton::clicked, this, &TForm3::ButtonLoadClick);
    connect(ButtonExport, &QPushButton::clicked, this, &TForm3::ButtonExportClick);
}

void TForm3::createLegendGroup()
{
    GroupBox2 = new QGroupBox(QStringLiteral("Log Items/legend"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    int top = 24;
    for (int k : LegendOrder) {
        const LogItem& item = LogItems[k];
        auto* shape = new QFrame(GroupBox2);
        shape->setObjectName(QStringLiteral("Shape%1").arg(k + 1));
        shape->setFrameShape(QFrame::Box);
        shape->setAutoFillBackground(true);
        QPalette fill = shape->palette();
        fill.setColor(QPalette::Window, QColor::fromRgb(item.colour));
        fill.setColor(QPalette::WindowText, Qt::black);
        shape->setPalette(fill);
        shape->setGeometry(10, top, 25, 17);
        auto* box = new QCheckBox(QString::fromUtf8(item.caption), GroupBox2);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(k + 1));
        box->setChecked(item.tickedAtStart);
        box->setGeometry(42, top - 1, LegendWidth - 50, 19);
        connect(box, &QCheckBox::clicked, this, &TForm3::CheckBoxClick);
        connect(box, &QCheckBox::clicked, this, &TForm3::choicesChanged);
        CheckBoxes[k] = box;
        top += LegendPitch;
    }
    CheckBoxLogP = new QCheckBox(QStringLiteral("Logpoint visible"), GroupBox2);
    CheckBoxLogP->setObjectName(QStringLiteral("CheckBoxLogP"));
    CheckBoxLogP->setGeometry(10, top + 8, LegendWidth - 20, 19);
    connect(CheckBoxLogP, &QCheckBox::clicked, this, &TForm3::CheckBoxClick);
    connect(CheckBoxLogP, &QCheckBox::clicked, this, &TForm3::choicesChanged);
}

LogChoices TForm3::choices() const
{
    LogChoices choices;
    for (int k = 0; k < LogSeriesCount; ++k)
        choices.ticked[k] = CheckBoxes[k]->isChecked();
    choices.logPoints = CheckBoxLogP->isChecked();
    choices.interval = UpDownLogInt->value();
    return choices;
}

void TForm3::setChoices(const LogChoices& choices)
{
    for (int k = 0; k < LogSeriesCount; ++k)
        CheckBoxes[k]->setChecked(choices.ticked[k]);
    CheckBoxLogP->setChecked(choices.logPoints);
    UpDownLogInt->setValue(choices.interval);
    CheckBoxClick();
}

// The controls follow the size of the surface they stand on, which follows the window's
// down to the window's design minimum.
bool TForm3::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == UpDownLogInt || watched == UpDownLogInt->findChild<QLineEdit*>()) {
        if (isIntervalTaken(event))
            noteIntervalBelowShortest();
        return false;
    }
    if (event->type() == QEvent::Resize) {
        const QSize size = static_cast<QWidget*>(watched)->size();
        GroupBox1->setGeometry(Margin, 4, size.width() - 2 * Margin, SetupHeight);
        const int top = 4 + SetupHeight + Margin;
        GroupBox2->setGeometry(Margin, top, LegendWidth, size.height() - top - Margin);
        const int chartLeft = 2 * Margin + LegendWidth;
        Chart1->setGeometry(chartLeft, top, size.width() - chartLeft - Margin, size.height() - top - Margin);
    }
    return false;
}

// Enter, or leaving the box, takes what was typed: the box's own handling comes after.
bool TForm3::isIntervalTaken(const QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void TForm3::noteIntervalBelowShortest()
{
    bool number = false;
    const int typed = UpDownLogInt->cleanText().toInt(&number);
    if (number && typed < MinLogInterval)
        LabelIntervalNote->show();
}

void TForm3::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) // not when restored from the task bar
        FormShow();
}

// The button states are set at the first showing only. The window can be hidden and shown again
// during a run, and a reset then would end the recording; later showings only bring the chart in
// line with the boxes.
void TForm3::FormShow()
{
    if (!LogShownOnce) {
        LogShownOnce = true;
        LoggingActive = false;
        ButtonStart->setEnabled(true);
        ButtonSave->setEnabled(true);
        ButtonLoad->setEnabled(true);
        ButtonClr->setEnabled(true);
        ButtonStop->setEnabled(false);
    }
    CheckBoxClick();
}

bool TForm3::mayDiscardLog(const char* question)
{
    return !LogUnsaved || dialogs().askOkCancel(this, QStringLiteral("Warning"), QLatin1String(question));
}

// At most one question is asked: an active run has its own, and the one about unsaved points is
// for when no run is active. A refusal returns before the recovery file is touched, so the run
// stays protected.
bool TForm3::mayCloseProgram(QWidget* asker)
{
    if (LoggingActive) {
        if (!dialogs().askOkCancel(asker, QStringLiteral("Warning"),
                                   QStringLiteral("Logging active, sure to close application?")))
            return false;
    } else if (LogUnsaved && !dialogs().askOkCancel(asker, QStringLiteral("Warning"), QLatin1String(CloseUnsavedLogText))) {
        return false;
    }
    m_recovery.remove(); // the engineer closes knowing what is lost; only a crash leaves the file
    return true;
}

void TForm3::KeepRecordingForRecovery() { m_recovery.keep(); }

void TForm3::OfferRecoveredLog(QWidget* asker)
{
    if (!QFile::exists(m_recovery.path()))
        return;
    LogPoints points;
    const FileLoad read = LoadRecoveryFile(m_recovery.path(), points);
    if (read != FileLoad::Loaded) {
        LoadedOrSay(asker, read);
        m_recovery.remove();
        return;
    }
    if (points.x.empty()) { // the run ended before its first sample
        m_recovery.remove();
        return;
    }
    const QDateTime last = SerialDateTime(points.x.back());
    const QString question = QString::fromLatin1(RecoveredLogText)
                                 .arg(points.x.size() == 1 ? QStringLiteral("1 sample")
                                                           : QStringLiteral("%1 samples").arg(points.x.size()))
                                 .arg(last.toString(QStringLiteral("d-M-yyyy HH:mm:ss")));
    if (!dialogs().askOkCancel(asker, QStringLiteral("Warning"), question)) {
        m_recovery.remove();
        return;
    }
    // Start continues the run at the interval it had, whatever the box held at start.
    if (const int interval = RunIntervalSeconds(points.x); interval != 0)
        UpDownLogInt->setValue(interval);
    showLog(points);
    LogUnsaved = true;
    ButtonSave->setEnabled(true);
    m_restoredRun = true;
    ButtonStart->setToolTip(QLatin1String(ContinueRestoredLogTip));
}

void TForm3::ButtonStartClick()
{
    // A full run has no room left: Start begins a new one, as after any other log.
    if (m_restoredRun && LogSeries[0].count() <= LogPointLimit) {
        continueRestoredRun();
        return;
    }
    if (!mayDiscardLog(StartUnsavedLogText))
        return;
    clearLog();
    if (!m_recovery.start())
        ShowCannotWrite(this, m_recovery.failure()); // the run goes on, but would not survive a crash
    LogPointCount = 0;
    beginRecording();
}

// The samples restored and the new ones make one log, and one recovery file again (a
// Save may have deleted the old one). The time the program was down is a gap.
void TForm3::continueRestoredRun()
{
    m_restoredRun = false;
    ButtonStart->setToolTip(QString());
    if (!m_recovery.start(LogSeries))
        ShowCannotWrite(this, m_recovery.failure());
    LogPointCount = LogSeries[0].count();
    SampleGapPending = true;
    beginRecording();
}

// Both ways of starting end here, after they have set LogPointCount and begun the recovery file.
// Clear is left as it is, since a run may be cleared while it goes on.
void TForm3::beginRecording()
{
    LoggingActive = true;
    ReplySinceSample = false; // the first sample needs a reply within FreshReplyTicks
    ButtonStart->setEnabled(false);
    ButtonLoad->setEnabled(false);
    ButtonStop->setEnabled(true);
    ButtonSave->setEnabled(true);
}

void TForm3::ButtonStopClick()
{
    LoggingActive = false;
    SampleCountdown = 0;
    ButtonStart->setEnabled(true);
    ButtonLoad->setEnabled(true);
    ButtonStop->setEnabled(false);
    // Samples not yet saved stay in the recovery file until they are saved or given up on
    // purpose: an export, a crash or a kill later must not lose them.
    if (LogUnsaved)
        m_recovery.close();
    else
        m_recovery.remove();
}

void TForm3::ButtonClrClick()
{
    if (!mayDiscardLog(ClearUnsavedLogText))
        return;
    clearLog();
    if (!LoggingActive)
        m_recovery.remove();
    else if (!m_recovery.start()) // the run goes on from an empty log
        ShowCannotWrite(this, m_recovery.failure());
}

// Asks nothing, so callers that could lose unsaved points call mayDiscardLog first. Save is left
// off: beginRecording and OfferRecoveredLog turn it on again afterwards, while a log loaded from a
// file leaves it off.
void TForm3::clearLog()
{
    m_restoredRun = false;
    ButtonStart->setToolTip(QString());
    ButtonSave->setEnabled(false);
    ClearLogPoints();
    Chart1->resetZoom();
}

void TForm3::Timer1Timer()
{
    const RecorderTickResult tick = RecorderTick(UpDownLogInt->value());
    // Most of the blink's state lives in the recorder; Unchanged leaves the label alone and sends
    // no signal, so listeners hear only of On and Off.
    if (tick.blink != Blink::Unchanged) {
        LabelLogging->setVisible(tick.blink == Blink::On);
        emit blinkChanged(tick.blink == Blink::On);
    }
    if (!tick.sampleDue)
        return;
    const double x = CurrentDateTimeSerial();
    const bool full = TakeSample(x, ParamValues);
    // The file's record is made from the same x and ParamValues that TakeSample was given just
    // before.
    double ys[LogSeriesCount];
    for (int k = 0; k < LogSeriesCount; ++k)
        ys[k] = SampleValue(k, ParamValues);
    // A sample the file misses is not worth a box every few seconds; Start said so if it could not begin.
    m_recovery.append(x, ys);
    Chart1->seriesChanged();
    // Stopping comes last because it deletes the recovery file; an append after it would find the
    // file closed.
    if (full)
        ButtonStopClick();
}

void TForm3::ValuesTurnedStale() { MarkSampleValuesStale(); }

void TForm3::ProcessBlockStored() { MarkSampleValuesLive(); }

// Reads every box instead of only the one clicked, so the constructor, setChoices and FormShow can
// call it too. Hiding a series changes only its shown flag; its points stay and go on being
// recorded.
void TForm3::CheckBoxClick()
{
    for (int k = 0; k < LogSeriesCount; ++k)
        LogSeries[k].shown = CheckBoxes[k]->isChecked();
    Chart1->setMarkersVisible(CheckBoxLogP->isChecked());
    Chart1->seriesChanged();
}

void TForm3::Chart1MouseWheelDown(QPointF anchor) { Chart1->zoom(110, anchor); }

void TForm3::Chart1MouseWheelUp(QPointF anchor) { Chart1->zoom(90, anchor); }

void TForm3::ButtonSaveClick()
{
    const QString path = dialogs().chooseSaveFile(this, logFileDialog(true));
    if (path.isEmpty())
        return;
    // The log counts as saved only after the write succeeded. On failure LogUnsaved and the
    // recovery file stay as they were. m_restoredRun is not changed either way, so Start still
    // continues a restored log that has been saved.
    if (SaveLogFile(path, LogSeries)) {
        LogUnsaved = false;
        if (!LoggingActive) // a run keeps its recovery file for the samples still to come
            m_recovery.remove();
    } else
        ShowCannotWrite(this);
}

// Always at hand: a run's samples so far and a loaded log export alike. The sheet is no
// log file, so the log still counts as unsaved.
void TForm3::ButtonExportClick()
{
    const QString path = dialogs().chooseSaveFile(
        this, {{}, QStringLiteral("CSV Excel|*.CSV"), QStringLiteral("CSV"), true, QStringLiteral("sheets")});
    if (!path.isEmpty() && !WriteLogSheet(path, LogSeries))
        ShowCannotWrite(this);
}

void TForm3::ButtonLoadClick()
{
    const QString path = dialogs().chooseOpenFile(this, logFileDialog(false));
    if (path.isEmpty())
        return;
    LogPoints points;
    if (!LoadedOrSay(this, LoadLogFile(path, points)))
        return;
    if (!mayDiscardLog(LoadUnsavedLogText))
        return;
    showLog(points);
    m_recovery.remove(); // what it held was given up for the file
}

// Moves the values out of `points`, so the caller must not use its ys afterwards. The times are
// copied, as each filled series needs its own.
void TForm3::showLog(LogPoints& points)
{
    clearLog();
    const std::vector<double> breaks = LogGapBreaks(points.x);
    for (int k = 0; k < LogSeriesCount; ++k) {
        // A series the file does not hold stays empty as clearLog left it; giving it times without
        // values would leave its x and y of different lengths.
        if (points.ys[k].empty())
            continue;
        LogSeries[k].x = points.x;
        LogSeries[k].y = std::move(points.ys[k]);
        LogSeries[k].breaks = breaks;
    }
    Chart1->seriesChanged();
}

// grab() renders the widget itself instead of copying the screen, so other windows lying over the
// chart do not show in the picture.
QImage TForm3::ChartPicture() { return Chart1->grab().toImage(); }
