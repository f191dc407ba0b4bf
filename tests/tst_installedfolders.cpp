#include "core/AppConfig.h"
#include "core/AppHome.h"
#include "core/AppPaths.h"
#include "core/MessageLog.h"
#include "core/PassHash.h"
#include "core/SystemConfig.h"
#include "maintenance/RestoreJob.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

void writeText(const QString &path, const QByteArray &text)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int modeOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777)
                                                                     : -1;
}

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_before(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_before);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_before;
};

} // namespace

// An installed program's folders: its home and log in the XDG folders, the administrator's
// defaults under the user's own settings, the shipped files, the restore code and the log.
class TestInstalledFolders : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { SystemConfig::setFiles({}); }

    // bin/quorin beside share/quorin is installed; a build folder is not.
    void installedOrBuildFolder()
    {
        QTemporaryDir prefix;
        const QString bin = QDir(prefix.path()).filePath(QStringLiteral("usr/bin"));
        QVERIFY(QDir().mkpath(bin));
        const ScopedEnv data("XDG_DATA_HOME", prefix.filePath(QStringLiteral("data")).toUtf8());
        const ScopedEnv state("XDG_STATE_HOME", prefix.filePath(QStringLiteral("st")).toUtf8());
        QCOMPARE(AppPaths::sharedFolder(bin), QString());
        QCOMPARE(AppPaths::defaultHome(bin), bin);
        QCOMPARE(AppPaths::logFolder(bin, QStringLiteral("/h")), QStringLiteral("/h"));

        QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("usr/share/quorin"))));
        QCOMPARE(AppPaths::sharedFolder(bin), prefix.filePath(QStringLiteral("usr/share/quorin")));
        QCOMPARE(AppPaths::defaultHome(bin), prefix.filePath(QStringLiteral("data/quorin")));
        QCOMPARE(AppPaths::logFolder(bin, QStringLiteral("/h")),
                 prefix.filePath(QStringLiteral("st/quorin")));
        // --home and QUORIN_HOME still win.
        const ScopedEnv home("QUORIN_HOME", "/srv/quorin");
        QCOMPARE(AppHome::resolve({}, AppPaths::defaultHome(bin)), QStringLiteral("/srv/quorin"));
        QCOMPARE(AppHome::resolve(QStringLiteral("/x"), AppPaths::defaultHome(bin)),
                 QStringLiteral("/x"));
    }

    void unsetOrRelativeXdgFoldersFallBack()
    {
        QTemporaryDir prefix;
        const QString bin = prefix.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("share/quorin"))));
        const ScopedEnv data("XDG_DATA_HOME", "relative/data");
        const ScopedEnv state("XDG_STATE_HOME", "");
        QCOMPARE(AppPaths::defaultHome(bin),
                 QDir::homePath() + QStringLiteral("/.local/share/quorin"));
        QCOMPARE(AppPaths::logFolder(bin, {}),
                 QDir::homePath() + QStringLiteral("/.local/state/quorin"));
    }

    // The user's config.ini over the first system folder's over the next one's.
    void systemDefaultsUnderTheUsersFile_data()
    {
        QTest::addColumn<QByteArray>("first");  // quorin/config.ini of XDG_CONFIG_DIRS' first
        QTest::addColumn<QByteArray>("second"); // … and second folder; empty: no file
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QString>("ds");
        QTest::addColumn<int>("ibak");
        QTest::addColumn<int>("keepDays");
        const QByteArray server = "[config]\nds=postgresql://clerk@db.lan:5432/quorin\nibak=2\n";
        QTest::newRow("nothing set")
            << QByteArray() << QByteArray() << QByteArray() << QString() << 0 << 30;
        QTest::newRow("system only") << server << QByteArray() << QByteArray()
                                     << "postgresql://clerk@db.lan:5432/quorin" << 2 << 30;
        QTest::newRow("user overrides one key")
            << server << QByteArray() << QByteArray("[config]\nds=/srv/mine\n") << "/srv/mine" << 2
            << 30;
        QTest::newRow("an empty user value is a choice")
            << server << QByteArray() << QByteArray("[config]\nds=\nibak=0\n") << QString() << 0
            << 30;
        QTest::newRow("first system folder wins")
            << QByteArray("[config]\nbakdays=7\n") << QByteArray("[config]\nbakdays=90\nibak=3\n")
            << QByteArray() << QString() << 3 << 7;
        QTest::newRow("user keeps all backups")
            << QByteArray("[config]\nbakdays=7\n") << QByteArray()
            << QByteArray("[config]\nbakdays=0\n") << QString() << 0 << 0;
        QTest::newRow("not a number") << QByteArray("[config]\nbakdays=many\n") << QByteArray()
                                      << QByteArray() << QString() << 0 << 30;
        QTest::newRow("a password in the system file is dropped")
            << QByteArray("[config]\nds=postgresql://clerk:secret@db.lan:5432/quorin\n")
            << QByteArray() << QByteArray() << "postgresql://clerk@db.lan:5432/quorin" << 0 << 30;
        QTest::newRow("other sections are not read")
            << QByteArray("[other]\nds=/srv/other\n") << QByteArray() << QByteArray() << QString()
            << 0 << 30;
    }

    void systemDefaultsUnderTheUsersFile()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QByteArray, user);
        QFETCH(QString, ds);
        QFETCH(int, ibak);
        QFETCH(int, keepDays);
        QTemporaryDir dir;
        const QString etc = dir.filePath(QStringLiteral("etc-xdg"));
        const QString site = dir.filePath(QStringLiteral("site-xdg"));
        if (!first.isEmpty())
            writeText(etc + QStringLiteral("/quorin/config.ini"), first);
        if (!second.isEmpty())
            writeText(site + QStringLiteral("/quorin/config.ini"), second);
        const ScopedEnv dirs("XDG_CONFIG_DIRS", (etc + u':' + site).toUtf8());
        SystemConfig::setFiles(AppPaths::systemConfigFiles());
        const QString userFile = dir.filePath(QStringLiteral("home/config.ini"));
        if (!user.isEmpty())
            writeText(userFile, user);
        AppConfig config(userFile);
        QCOMPARE(config.ds(), ds);
        QCOMPARE(config.ibak(), ibak);
        QCOMPARE(config.backupKeepDays(), keepDays);
    }

    // A user's change goes into his own file; the administrator's stays as it was.
    void writesGoToTheUsersFile()
    {
        QTemporaryDir dir;
        const QString system = dir.filePath(QStringLiteral("xdg/quorin/config.ini"));
        writeText(system, "[config]\nds=/srv/shared\nbakdays=7\n");
        SystemConfig::setFiles({system});
        AppConfig config(dir.filePath(QStringLiteral("config.ini")));
        config.setBackupKeepDays(14);
        QCOMPARE(config.backupKeepDays(), 14);
        QCOMPARE(config.ds(), QStringLiteral("/srv/shared"));
        QCOMPARE(readText(system), QByteArray("[config]\nds=/srv/shared\nbakdays=7\n"));
        QCOMPARE(modeOf(config.filePath()), 0600);
    }

    // Shipped files come from share/quorin into a new owner-only home; the user's own copies
    // stay.
    void shippedFilesFromTheSharedFolder()
    {
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("share/quorin"));
        writeText(shared + QStringLiteral("/help.html"), "shipped help");
        writeText(shared + QStringLiteral("/Qr/frList.frf"), "shipped template");
        writeText(shared + QStringLiteral("/sample1.xlsx"), "shipped workbook");
        const QString home = dir.filePath(QStringLiteral("data/quorin"));
        AppHome::set(home);
        AppHome::setShared(shared);
        AppHome::installShippedFiles();
        QCOMPARE(modeOf(home), 0700);
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("data"))), 0700);
        QCOMPARE(readText(home + QStringLiteral("/Qr/frList.frf")), QByteArray("shipped template"));
        QCOMPARE(readText(home + QStringLiteral("/sample1.xlsx")), QByteArray("shipped workbook"));

        writeText(home + QStringLiteral("/help.html"), "my help");
        QVERIFY(QFile::remove(home + QStringLiteral("/sample1.xlsx")));
        writeText(shared + QStringLiteral("/sample1.xlsx"), "newer workbook");
        AppHome::installShippedFiles();
        AppHome::setShared({});
        QCOMPARE(readText(home + QStringLiteral("/help.html")), QByteArray("my help"));
        QCOMPARE(readText(home + QStringLiteral("/sample1.xlsx")), QByteArray("newer workbook"));
    }

    void restoreCode_data()
    {
        QTest::addColumn<QString>("systemHash"); // empty: no restorehash set
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        const QString hash = PassHash::hash(QStringLiteral("731 06"));
        QTest::newRow("default code") << QString() << "482913" << true;
        QTest::newRow("default, wrong") << QString() << "482914" << false;
        QTest::newRow("administrator's code") << hash << "731 06" << true;
        QTest::newRow("the default no longer") << hash << "482913" << false;
        QTest::newRow("not a hash opens nothing") << "482913"
                                                  << "482913" << false;
    }

    void restoreCode()
    {
        QFETCH(QString, systemHash);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QString system = dir.filePath(QStringLiteral("config.ini"));
        writeText(system, systemHash.isEmpty()
                              ? QByteArray("[config]\nibak=1\n")
                              : "[config]\nrestorehash=" + systemHash.toLatin1() + '\n');
        SystemConfig::setFiles({system});
        if (!systemHash.isEmpty() && !systemHash.startsWith(u'$'))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("restorehash")));
        QCOMPARE(RestoreJob::codeAccepted(typed), accepted);
    }

    // What an administrator runs to set a new code: its hash opens the restore.
    void hashedRestoreCodeFromTheCommandLine()
    {
        QProcess quorin;
        quorin.start(QStringLiteral(QUORIN_BINARY), {QStringLiteral("--hash-restore-code")});
        quorin.write("s3cret code\n");
        quorin.closeWriteChannel();
        QVERIFY(quorin.waitForFinished(60000));
        QCOMPARE(quorin.exitCode(), 0);
        const QByteArray hash = quorin.readAllStandardOutput().trimmed();
        QVERIFY2(hash.startsWith("$argon2id$"), hash.constData());
        QTemporaryDir dir;
        const QString system = dir.filePath(QStringLiteral("config.ini"));
        writeText(system, "[config]\nrestorehash=" + hash + '\n');
        SystemConfig::setFiles({system});
        QVERIFY(RestoreJob::codeAccepted(QStringLiteral("s3cret code")));
        QVERIFY(!RestoreJob::codeAccepted(QStringLiteral("482913")));

        quorin.start(QStringLiteral(QUORIN_BINARY), {QStringLiteral("--hash-restore-code")});
        quorin.closeWriteChannel();
        QVERIFY(quorin.waitForFinished(60000));
        QCOMPARE(quorin.exitCode(), 2);
    }

    // A user's own file cannot change the code of a database he shares.
    void restoreCodeIgnoresTheUsersFile()
    {
        QTemporaryDir dir;
        AppConfig config(dir.filePath(QStringLiteral("config.ini")));
        writeText(config.filePath(),
                  "[config]\nrestorehash=" + PassHash::hash(QStringLiteral("1")).toLatin1() + '\n');
        QVERIFY(!RestoreJob::codeAccepted(QStringLiteral("1")));
        QVERIFY(RestoreJob::codeAccepted(QStringLiteral("482913")));
    }

    // Five files of at most a megabyte: the oldest lines go, the newest are in quorin.log.
    void logRotatesBySize()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("state/quorin.log"));
        const QByteArray filler(999, 'x');
        const int lines = 7 * 1024;
        for (int i = 0; i < lines; ++i)
            QVERIFY(MessageLog::append(log, QByteArray::number(i).rightJustified(6, '0') + ' ' +
                                                filler.left(1016) + '\n'));
        const QStringList files =
            QDir(dir.filePath(QStringLiteral("state"))).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, QStringList({"quorin.log", "quorin.log.1", "quorin.log.2", "quorin.log.3",
                                     "quorin.log.4"}));
        for (const QString &name : files) {
            const QString path = dir.filePath(QStringLiteral("state/") + name);
            QVERIFY(QFileInfo(path).size() <= MessageLog::kMaxBytes);
            QVERIFY(QFileInfo(path).size() > MessageLog::kMaxBytes / 2);
            QCOMPARE(modeOf(path), 0600);
        }
        QVERIFY(readText(log).trimmed().endsWith(filler.left(10)));
        QVERIFY(readText(log).contains(QByteArray::number(lines - 1).rightJustified(6, '0')));
        QVERIFY(!readText(log + QStringLiteral(".4")).startsWith("000000"));
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("state"))), 0700);
    }

    void logNeverWritesThroughALink()
    {
        QTemporaryDir dir;
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
        writeText(elsewhere, "kept");
        QVERIFY(QFile::link(elsewhere, dir.filePath(QStringLiteral("quorin.log"))));
        QVERIFY(!MessageLog::append(dir.filePath(QStringLiteral("quorin.log")), "line\n"));
        QCOMPARE(readText(elsewhere), QByteArray("kept"));
    }

    // A warning is written with its time and operator, the password of a server masked.
    void warningsGoIntoTheLog()
    {
        QTemporaryDir dir;
        const QtMessageHandler testsOwn = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(testsOwn);
        MessageLog::install(dir.path());
        MessageLog::setOperator(QStringLiteral("王经理"));
        qDebug("not logged");
        qWarning("SQL failed: no such table -- select 1\nfrom t");
        qWarning("cannot connect to postgresql://clerk:s3cret@db.lan/quorin (password=s3cret)");
        qInstallMessageHandler(testsOwn);
        const QString text =
            QString::fromUtf8(readText(dir.filePath(QStringLiteral("quorin.log"))));
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const QRegularExpression shape(QStringLiteral(
            "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} warning \\[王经理\\] "));
        QVERIFY2(shape.match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
        QVERIFY(lines.at(0).endsWith(QStringLiteral("-- select 1 from t")));
        QVERIFY(!text.contains(QStringLiteral("s3cret")));
        QVERIFY(lines.at(1).contains(QStringLiteral("postgresql://clerk:***@db.lan/quorin")));
        QVERIFY(!text.contains(QStringLiteral("not logged")));
    }
};

QTEST_MAIN(TestInstalledFolders)
#include "tst_installedfolders.moc"
