#include "DeskSettings.h"

#include "Dialogs.h"
#include "FileAccess.h"
#include "GraphWindow.h"
#include "LogWindow.h"
#include "MainWindow.h"
#include "OverviewWindow.h"
#include "IniFile.h"
#include "ScreenFit.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QTemporaryDir>
#include <optional>

namespace {

// The window is fetched by a function at the moment of use: the globals are set by CreateForms,
// long after this table is initialised, so a stored pointer would still be null.
struct WindowKey {
    const char* key;
    QWidget* (*window)();
};

const WindowKey Windows[] = {
    {"Windows/Main", [] { return static_cast<QWidget*>(Form1); }},
    {"Windows/Overview", [] { return static_cast<QWidget*>(Form2); }},
    {"Windows/Log", [] { return static_cast<QWidget*>(Form3); }},
    {"Windows/Graph", [] { return static_cast<QWidget*>(Form4); }},
};

// The kinds of file dialog, each with a folder of its own.
const char* const FolderKinds[] = {"controls", "sheets", "logs", "pictures", "reports"};

constexpr int FarthestCoordinate = 100000; // pixels: beyond every desktop
constexpr int LargestSide = 20000;

const char TickedKey[] = "Log/ticked";
const char LogPointsKey[] = "Log/logpoints";
const char IntervalKey[] = "Log/interval";

// Writes the settings once the choices have settled: a window dragged across the screen
// moves many times a second.
class SettingsWriter final : public QObject {
public:
    SettingsWriter(QString path, QObject* parent) : QObject(parent), m_path(std::move(path))
    {
        m_settle.setSingleShot(true);
        m_settle.setInterval(SettleMs);
        connect(&m_settle, &QTimer::timeout, this, [this] { SaveDeskSettings(m_path); });
    }
    ~SettingsWriter() override { SetFileDialogFolderListener({}); }
    void changed() { m_settle.start(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            changed();
        return false;
    }

private:
    static constexpr int SettleMs = 300;
    QString m_path;
    QTimer m_settle;
};

// Gives nothing unless the entry is a real QRect within bounds. A missing key yields an invalid
// QVariant and fails the type test. A width of 0 is refused, 1 and 20000 pass, 20001 is refused.
std::optional<QRect> readPlace(const QSettings& settings, const char* key)
{
    const QVariant value = settings.value(QLatin1String(key));
    if (value.typeId() != QMetaType::QRect)
        return std::nullopt;
    const QRect place = value.toRect();
    const auto within = [](int v, int low, int high) { return v >= low && v <= high; };
    if (!within(place.x(), -FarthestCoordinate, FarthestCoordinate) || !within(place.y(), -FarthestCoordinate, FarthestCoordinate)
        || !within(place.width(), 1, LargestSide) || !within(place.height(), 1, LargestSide))
        return std::nullopt;
    return place;
}

// "1 2 3 4 7 8": the series ticked, by number (T1 is 1); empty: none.
QString tickedText(const LogChoices& choices)
{
    QStringList numbers;
    for (int k = 0; k < LogSeriesCount; ++k)
        if (choices.ticked[k])
            numbers << QString::number(k + 1);
    return numbers.join(QLatin1Char(' '));
}

// Collects into a local array and copies only at the end, so one bad number leaves `choices`
// untouched. "1 3" sets indexes 0 and 2, a repeated number counts once, and "1 0" fails as a
// whole. An empty text is valid and unticks all; a missing entry is no string and fails.
bool readTicked(const QVariant& value, LogChoices& choices)
{
    if (value.typeId() != QMetaType::QString)
        return false;
    bool ticked[LogSeriesCount] = {};
    for (const QString& number : value.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int series = number.toInt(&ok);
        if (!ok || series < 1 || series > LogSeriesCount)
            return false;
        ticked[series - 1] = true;
    }
    std::copy(std::begin(ticked), std::end(ticked), choices.ticked);
    return true;
}

// An INI file returns a bool as text, while a QVariant may also hold a real one; toString brings
// both to "true" or "false". Anything else, "1" included, gives no answer.
std::optional<bool> readFlag(const QVariant& value)
{
    const QString text = value.toString();
    if (value.typeId() == QMetaType::Bool || text == QLatin1String("true") || text == QLatin1String("false"))
        return text == QLatin1String("true");
    return std::nullopt;
}

void restoreLogChoices(const QSettings& settings)
{
    // Starting from the present choices lets a missing or refused entry keep its value. That is
    // also why the result of readTicked can be ignored.
    LogChoices choices = Form3->choices();
    readTicked(settings.value(QLatin1String(TickedKey)), choices);
    if (const std::optional<bool> logPoints = readFlag(settings.value(QLatin1String(LogPointsKey))))
        choices.logPoints = *logPoints;
    bool ok = false;
    const int interval = settings.value(QLatin1String(IntervalKey)).toString().toInt(&ok);
    if (ok && interval >= MinLogInterval && interval <= MaxLogInterval)
        choices.interval = interval;
    Form3->setChoices(choices);
}

// QSettings opens its file itself: with no bound, and waiting for a writer when a FIFO
// stands in its place. It works on a private copy instead, which comes from and goes to
// the real file through the doors every file of the programs passes.
class SettingsCopy {
public:
    const QString& path() const { return m_path; }
    // Copies the file at `source`; false, with an empty copy, when it cannot be read.
    bool load(const QString& source)
    {
        const std::optional<QByteArray> bytes = ReadRegularFile(source, IniFileMaxSize, LongFile::Refuse);
        QFile copy(m_path);
        return bytes && copy.open(QIODevice::WriteOnly) && copy.write(*bytes) == bytes->size();
    }

private:
    QTemporaryDir m_folder;
    QString m_path = m_folder.filePath(QStringLiteral("ventdesk.ini"));
};

} // namespace

// Where QSettings keeps a user's INI file, named without one: its constructor reads the file.
QString DeskSettingsPath()
{
#ifdef Q_OS_WIN
    const QString folder = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
#else
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
    return folder + QStringLiteral("/ventrova/ventdesk.ini");
}

void RestoreDeskSettings(const QString& path)
{
    SettingsCopy copy;
    if (!copy.load(path))
        return;
    const QSettings settings(copy.path(), QSettings::IniFormat);
    settings.allKeys(); // reads the file
    if (settings.status() != QSettings::NoError)
        return;
    for (const WindowKey& entry : Windows)
        if (const std::optional<QRect> place = readPlace(settings, entry.key))
            ScreenFit::of(entry.window())->setRemembered(*place);
    restoreLogChoices(settings);
    for (const char* kind : FolderKinds) {
        const QString folder = settings.value(QStringLiteral("Folders/") + QLatin1String(kind)).toString();
        if (QDir::isAbsolutePath(folder))
            SetFileDialogFolder(QLatin1String(kind), QDir::cleanPath(folder));
    }
}

void KeepDeskSettingsWritten(const QString& path)
{
    auto* writer = new SettingsWriter(path, Form1);
    QObject::connect(Form3, &TForm3::choicesChanged, writer, &SettingsWriter::changed);
    SetFileDialogFolderListener([writer] { writer->changed(); });
    for (const WindowKey& entry : Windows)
        entry.window()->installEventFilter(writer);
}

bool SaveDeskSettings(const QString& path)
{
    // A file there that cannot be read (a FIFO, a device, a huge foreign file) is left
    // alone: its other entries (the engineer's name) cannot be carried over.
    SettingsCopy copy;
    if (!copy.load(path) && QFileInfo::exists(path))
        return false;
    {
        QSettings settings(copy.path(), QSettings::IniFormat);
        // Nonsense in the file goes with it; the Visit window keeps the engineer's name here
        // too, and the Fleet… dialog the fleet server.
        for (const QString& key : settings.allKeys())
            if (!key.startsWith(QLatin1String("Visit/")) && !key.startsWith(QLatin1String("Fleet/")))
                settings.remove(key);
        for (const WindowKey& entry : Windows)
            if (const QRect place = ScreenFit::of(entry.window())->placeToRemember(); place.isValid())
                settings.setValue(QLatin1String(entry.key), place);
        const LogChoices choices = Form3->choices();
        settings.setValue(QLatin1String(TickedKey), tickedText(choices));
        settings.setValue(QLatin1String(LogPointsKey), choices.logPoints);
        settings.setValue(QLatin1String(IntervalKey), choices.interval);
        for (const char* kind : FolderKinds)
            if (const QString folder = FileDialogFolder(QLatin1String(kind)); !folder.isEmpty())
                settings.setValue(QStringLiteral("Folders/") + QLatin1String(kind), folder);
        settings.sync();
        // A format error is the reading's, of nonsense that the rewrite leaves out.
        if (settings.status() == QSettings::AccessError)
            return false;
    }
    const std::optional<QByteArray> bytes = ReadRegularFile(copy.path(), IniFileMaxSize);
    // It holds the engineer's name: for the user alone.
    return bytes && MakePrivateFolder(QFileInfo(path).absolutePath()) && WriteFileSafely(path, *bytes, FileMode::Private);
}
