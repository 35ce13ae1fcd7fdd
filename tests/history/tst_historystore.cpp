// The history through the real SQLite file: visits, titles and counts kept
// across a restart, the days and searches of the History window in pages,
// removals and clearing seen by the very next question, changes made while
// the file is still being read, and files that cannot be used.
#include "common/core/Database.h"
#include "history/core/AddressSuggestions.h"
#include "history/core/Frecency.h"
#include "history/core/HistoryStore.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"

#include <QDir>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QDate D1(2026, 3, 8), D2(2026, 3, 9), D3(2026, 3, 10);
QDateTime at(const QDate &day, int hour)
{
    return QDateTime(day, QTime(hour, 0));
}

// The store's answers, waited for; a context that ends with the wait keeps a
// late answer from reaching a variable gone by then.
template<typename Result, typename Ask>
Result answer(Ask ask)
{
    QObject context;
    std::optional<Result> got;
    ask(&context, [&](const Result &r) { got = r; });
    if (!QTest::qWaitFor([&] { return got.has_value(); }, 10000))
        qFatal("no answer from the history's thread");
    return *got;
}
HistoryPages search(HistoryStore &store, const QString &text, const HistoryCursor &after = {}, int limit = 100)
{
    return answer<HistoryPages>([&](QObject *c, auto a) { store.search(text, after, limit, c, a); });
}
HistoryPages dayPages(HistoryStore &store, const QDate &day, const HistoryCursor &after = {}, int limit = 100)
{
    return answer<HistoryPages>([&](QObject *c, auto a) { store.dayPages(day, after, limit, c, a); });
}
QList<HistoryDay> days(HistoryStore &store, const QDate &before = {}, int limit = 100)
{
    return answer<QList<HistoryDay>>([&](QObject *c, auto a) { store.days(before, limit, c, a); });
}
std::optional<HistoryPage> stored(HistoryStore &store, const QString &address)
{
    return answer<std::optional<HistoryPage>>([&](QObject *c, auto a) { store.page(address, c, a); });
}
QStringList addresses(const HistoryPages &pages)
{
    QStringList out;
    for (const HistoryPage &p : pages.pages)
        out << p.address;
    return out;
}
} // namespace

class tst_HistoryStore : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString path() const { return dir.filePath("data/Browsing.sqlite"); }
    QByteArray fileBytes() const { return bytesOf(path()) + bytesOf(path() + "-wal"); }
    static bool load(HistoryStore &store)
    {
        QSignalSpy loaded(&store, &HistoryStore::loaded);
        return store.isLoaded() || loaded.wait(10000);
    }

private slots:
    void cleanup() { QDir(dir.filePath("data")).removeRecursively(); }

    void visitsTitlesAndCountsSurviveARestart()
    {
        const QString example = "http://example.org/";
        {
            HistoryStore store(path());
            QVERIFY(load(store));
            store.recordVisit(QUrl("http://Example.org"), "", at(D1, 9));
            store.setTitle(QUrl(example), "Example Domain");
            store.recordVisit(QUrl(example), "", at(D1, 10)); // again, before its title arrives
            store.recordVisit(QUrl("http://user:secret@private.example/x"), "Private", at(D1, 9));
            for (const char *never : {"qrc:/start.html", "data:text/html,<p>never</p>", "about:blank",
                                      "chrome-error://chromewebdata/", "javascript:alert('never')",
                                      "view-source:http://example.org/", "blob:http://example.org/1-2"})
                store.recordVisit(QUrl(never), "Never", at(D1, 11));
            store.recordVisit(QUrl("http://example.org/" + QString(9000, 'n')), "Never", at(D1, 11));

            // In memory at once, in the file behind it.
            const std::optional<HistoryPage> inMemory = store.index().page(example);
            QVERIFY(inMemory);
            QCOMPARE(inMemory->visitCount, 2);
            QCOMPARE(inMemory->lastVisit, at(D1, 10));
            QCOMPARE(inMemory->title, QString("Example Domain"));
            QCOMPARE(store.index().size(), 2);
            const std::optional<HistoryPage> inFile = stored(store, example);
            QVERIFY(inFile);
            QCOMPARE(inFile->visitCount, 2);
            QCOMPARE(inFile->lastVisit, at(D1, 10));
            QCOMPARE(inFile->title, QString("Example Domain"));
        }
        HistoryStore store(path());
        // Start-up does not wait for the file.
        QVERIFY(!store.isLoaded());
        QCOMPARE(store.index().size(), 0);
        QVERIFY(load(store));
        QCOMPARE(store.index().size(), 2);
        const int slot = store.index().slotOf(example.toUtf8());
        QVERIFY(slot >= 0);
        QCOMPARE(store.index().entry(slot).visitCount, 2);
        QCOMPARE(store.index().entry(slot).title, QByteArray("Example Domain"));
        QCOMPARE(store.index().entry(slot).frecency,
                 Frecency::withVisit(Frecency::withVisit(Frecency::None, at(D1, 9).toMSecsSinceEpoch()),
                                     at(D1, 10).toMSecsSinceEpoch()));
        QCOMPARE(addresses(search(store, "")), (QStringList{example, "http://user@private.example/x"}));
        QVERIFY(!fileBytes().contains("secret"));
        QVERIFY(!fileBytes().contains("Never"));
    }

    void daysAndSearchesComeNewestFirstInPages()
    {
        HistoryStore store(path());
        const QString a = "https://en.wikipedia.org/wiki/Alpha", b = "http://beta.example/",
                      c = "http://c.example/", d = "http://delta.example/", e = "http://echo.example/";
        store.recordVisit(QUrl(a), "Alpha - Wikipedia", at(D1, 10));
        store.recordVisit(QUrl(b), "Beta news", at(D1, 11));
        store.recordVisit(QUrl(a), "", at(D2, 9));
        store.recordVisit(QUrl(c), "Café Müller", at(D2, 12));
        store.recordVisit(QUrl(d), "Delta news", at(D2, 12)); // the same moment: the later row first
        store.recordVisit(QUrl(e), "Echo", at(D3, 8));

        const QList<HistoryDay> all = days(store);
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0].day, D3);
        QCOMPARE(all[1].day, D2);
        QCOMPARE(all[1].pages, 3);
        QCOMPARE(all[2].day, D1);
        QCOMPARE(all[2].pages, 2);
        const QList<HistoryDay> beforeD3 = days(store, D3, 1);
        QCOMPARE(beforeD3.size(), 1);
        QCOMPARE(beforeD3[0].day, D2);

        // A day in pages of two: each page once, at its last visit that day.
        HistoryPages page = dayPages(store, D2, {}, 2);
        QCOMPARE(addresses(page), (QStringList{d, c}));
        QVERIFY(page.more);
        page = dayPages(store, D2, page.next, 2);
        QCOMPARE(addresses(page), QStringList{a});
        QVERIFY(!page.more);
        QCOMPARE(page.pages[0].visitedAt, at(D2, 9));
        QCOMPARE(page.pages[0].visitCount, 2);
        page = dayPages(store, D1);
        QCOMPARE(addresses(page), (QStringList{b, a}));
        QCOMPARE(page.pages[1].visitedAt, at(D1, 10));
        QCOMPARE(page.pages[1].lastVisit, at(D2, 9));

        // Searches: anywhere in address or title, accents and case aside.
        QCOMPARE(addresses(search(store, "")), (QStringList{e, d, c, a, b}));
        QCOMPARE(addresses(search(store, "pedia")), QStringList{a});
        QCOMPARE(addresses(search(store, "MÜLLER")), QStringList{c});
        QCOMPARE(addresses(search(store, "cafe")), QStringList{c});
        QCOMPARE(addresses(search(store, "news example")), (QStringList{d, b}));
        QStringList paged;
        HistoryPages part = search(store, "a", {}, 2);
        for (int pages = 0; pages < 5 && !part.pages.isEmpty(); ++pages) {
            paged << addresses(part);
            if (!part.more)
                break;
            part = search(store, "a", part.next, 2);
        }
        QCOMPARE(paged, (QStringList{e, d, c, a, b}));
    }

    void removalsAndClearingReachTheNextQuestion()
    {
        HistoryStore store(path());
        AddressSuggestions suggestions(store.index());
        QSignalSpy changed(&store, &HistoryStore::changed);
        store.recordVisit(QUrl("http://keep.example/"), "Kept page", at(D1, 9));
        // Titles long enough to take pages of the file of their own.
        const QString forgotten = "Forgotten page " + QString("forget-me ").repeated(1000);
        store.recordVisit(QUrl("http://forget-me.example/"), forgotten, at(D1, 10));
        store.recordVisit(QUrl("http://forget-me-too.example/"), forgotten, at(D1, 11));
        QCOMPARE(suggestions.suggest("page", false).rows.size(), 3);

        store.remove({"http://forget-me.example/", "http://forget-me-too.example/"});
        QCOMPARE(suggestions.suggest("page", false).rows.size(), 1);
        QCOMPARE(addresses(search(store, "")), QStringList{"http://keep.example/"});

        store.clear();
        QCOMPARE(store.index().size(), 0);
        QVERIFY(suggestions.suggest("page", false).rows.isEmpty());
        QVERIFY(days(store).isEmpty());
        QVERIFY(search(store, "").pages.isEmpty());
        QVERIFY(dayPages(store, D1).pages.isEmpty());
        QCOMPARE(changed.size(), 5);
        // The file itself no longer holds what was forgotten.
        QVERIFY(!fileBytes().contains("forget-me"));

        store.recordVisit(QUrl("http://after.example/"), "After", at(D2, 9));
        QCOMPARE(addresses(search(store, "")), QStringList{"http://after.example/"});
    }

    void changesMadeWhileTheFileIsReadAreKept()
    {
        {
            HistoryStore store(path());
            for (const char *page : {"http://a.example/", "http://b.example/", "http://c.example/"})
                store.recordVisit(QUrl(page), "Old", at(D1, 9));
        }
        {
            HistoryStore store(path());
            store.recordVisit(QUrl("http://a.example/"), "", at(D2, 9));
            store.remove({"http://b.example/"});
            store.setTitle(QUrl("http://c.example/"), "New");
            store.recordVisit(QUrl("http://d.example/"), "New", at(D2, 10));
            QCOMPARE(store.index().page("http://a.example/")->visitCount, 1); // only this run's, so far
            QVERIFY(load(store));
            QCOMPARE(store.index().size(), 3);
            QCOMPARE(store.index().page("http://a.example/")->visitCount, 2);
            QCOMPARE(store.index().page("http://a.example/")->title, QString("Old"));
            QVERIFY(!store.index().page("http://b.example/"));
            QCOMPARE(store.index().page("http://c.example/")->title, QString("New"));
            QCOMPARE(addresses(search(store, "new")), (QStringList{"http://d.example/", "http://c.example/"}));
        }
        HistoryStore store(path());
        store.clear();
        store.recordVisit(QUrl("http://e.example/"), "", at(D2, 9));
        QVERIFY(load(store));
        QCOMPARE(store.index().size(), 1);
        QVERIFY(store.index().page("http://e.example/"));
    }

    // Garbage is kept aside and a new file begun; a file that cannot be
    // reached or was written by a newer program is told once and left as
    // it is, and the program goes on without history.
    void filesThatCannotBeUsedAreLeftAsTheyWere()
    {
        QVERIFY(QDir().mkpath(dir.filePath("data")));
        const QByteArray garbage(32 * 1024, 'x');
        writeBytes(path(), garbage);
        {
            HistoryStore store(path());
            QSignalSpy problem(&store, &HistoryStore::problem);
            QVERIFY(load(store));
            QCOMPARE(problem.size(), 1);
            const QString message = problem[0][0].toString();
            const QString aside = message.section('"', 3, 3);
            QVERIFY2(aside.startsWith(path() + ".damaged-"), qPrintable(message));
            QCOMPARE(bytesOf(aside), garbage);
            store.recordVisit(QUrl("http://new.example/"), "New", at(D1, 9));
            QCOMPARE(addresses(search(store, "")), QStringList{"http://new.example/"});
        }
        cleanup();

        {
            Database::Opened newer = Database::open(path(), "newer");
            QString error;
            QVERIFY(Database::ensureSchema(newer.db, "history", 99, {"CREATE TABLE history_pages (mine TEXT)",
                                                                     "INSERT INTO history_pages VALUES ('kept')"},
                                           &error));
        }
        Database::close("newer");
        QVERIFY(QDir().mkpath(dir.filePath("folder")));
        for (const QString &unusable : {path(), dir.filePath("folder")}) {
            HistoryStore store(unusable);
            QSignalSpy unavailable(&store, &HistoryStore::unavailable);
            QSignalSpy loaded(&store, &HistoryStore::loaded);
            QVERIFY(unavailable.wait());
            QVERIFY(unavailable[0][0].toString().contains(unusable));
            QVERIFY(!store.isAvailable());
            store.recordVisit(QUrl("http://lost.example/"), "Lost", at(D1, 9));
            QCOMPARE(store.index().size(), 0);
            QVERIFY(search(store, "").pages.isEmpty());
            QVERIFY(!stored(store, "http://lost.example/"));
            QCOMPARE(unavailable.size(), 1);
            QCOMPARE(loaded.size(), 0);
        }
        QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
        Database::Opened newer = Database::open(path(), "newer");
        QSqlQuery kept(newer.db);
        QVERIFY(kept.exec("SELECT mine FROM history_pages") && kept.next());
        QCOMPARE(kept.value(0).toString(), QString("kept"));
        kept.finish();
        newer.db = QSqlDatabase();
        Database::close("newer");
    }

    // A full disk: told once, until a change is written again; what was
    // written before stays.
    void failedWritesAreToldOnce()
    {
        {
            HistoryStore store(path());
            QSignalSpy problem(&store, &HistoryStore::problem);
            store.recordVisit(QUrl("http://before.example/"), "Before", at(D1, 9));
            QVERIFY(stored(store, "http://before.example/"));
            {
                const FileSizeLimit limit(qMax(QFileInfo(path()).size(), QFileInfo(path() + "-wal").size()) + 4096);
                QVERIFY(limit.isSet());
                for (int i = 0; i < 3; ++i)
                    store.recordVisit(QUrl(QStringLiteral("http://big%1.example/").arg(i)),
                                      QString(256 * 1024, QChar('a' + i)), at(D1, 10));
                QVERIFY(!stored(store, "http://big2.example/"));
            }
            QCOMPARE(problem.size(), 1);
            QVERIFY(problem[0][0].toString().contains("could not be written"));
            store.recordVisit(QUrl("http://after.example/"), "After", at(D1, 11));
            QVERIFY(stored(store, "http://after.example/"));
            QCOMPARE(problem.size(), 1);
        }
        HistoryStore store(path());
        QVERIFY(load(store));
        QCOMPARE(addresses(search(store, "")), (QStringList{"http://after.example/", "http://before.example/"}));
    }
};

QTEST_GUILESS_MAIN(tst_HistoryStore)
#include "tst_historystore.moc"
