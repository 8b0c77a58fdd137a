#include "reports/fwebUnit1.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QVariant>
#include <algorithm>
#include <charconv>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cmath>
#include <exception>
#include <list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "db/dataModuleUnit1.h"
#include "db/displayTexts.h"
#include "db/myinifiles.h"
#include "platform/textcodec.h"
#include "platform/clock.h"

namespace fweb {

namespace {

const QString kIdeographicSpace = QStringLiteral("\u3000");

// Code page 936 of the text, one "?" for every character it cannot hold (a surrogate pair is
// one character).
QByteArray toPageCode(const QString& text)
{
    return textcodec::toCodePage936(text);
}

QString htmlEscape(const QString& s)
{
    if (std::none_of(s.begin(), s.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return u == '<' || u == '>' || u == '&' || u == '"';
        }))
        return s;
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '&': out += QLatin1String("&amp;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

// The request path as text: UTF-8 as browsers send it, else the page's code page.
QString decodeDocument(const QByteArray& path)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString s = utf8(path);
    return utf8.hasError() ? textcodec::fromCodePage936(path) : s;
}

// Upper-cases a to z only.
QString upperAscii(QString s)
{
    for (QChar& c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return s;
}

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

using Writer = bool (*)(TWebPage&, const QString&);

// The dispatch table: the first row whose text the upper-cased name holds. A null writer serves
// the web root's file as it lies.
Writer writerFor(const QString& name)
{
    static const struct {
        const char* text;
        Writer writer;
    } rows[] = {
        {"YIAOYAOSUI_", writeLedgerPage},        {"YIAOYO_XIAN", nullptr},
        {"SANYU.HTM", writeStockReminderPage},   {"YAOMO.HTM", writeVaccineLedgerPage},
        {"YIMIOREIBO.HTM", writeMonthlyReportPage}, {"XIANDONG.HTM", writeTownshipPage},
    };
    for (const auto& r : rows)
        if (name.contains(QLatin1String(r.text)))
            return r.writer;
    if (!name.contains(QLatin1String(".JPG")) && !name.contains(QLatin1String(".GIF")))
        return writeLedgerPage;
    return nullptr;
}

// Only the pages' own names leave a file in the web root; any other name is built and answered
// from memory, so requests cannot fill the disk with one file per name.
bool keepsFile(const QString& name)
{
    static const char* const names[] = {"INDEX.HTM", "SANYU.HTM", "YAOMO.HTM", "YIMIOREIBO.HTM", "XIANDONG.HTM"};
    for (const char* n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

// Writes the page beside its final name and renames it into place, so that a page being read
// or sent is never one half written.
void saveInWebRoot(const QString& name, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(webRoot() + name);
    QByteArray temp = QFile::encodeName(webRoot() + QLatin1Char('.') + name + QLatin1String(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw std::runtime_error("cannot create the page file " + target.toStdString());
    bool ok = ::fchmod(fd, 0644) == 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        throw std::runtime_error("cannot write the page file " + target.toStdString());
    }
}

// The name of the web root's file that matches without regard to case (an exact match first).
QString findInWebRoot(const QString& name)
{
    const QStringList entries = QDir(webRoot()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (entries.contains(name))
        return name;
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return {};
}

void answerNotFound(httpserver::Response& res, const QString& document)
{
    res.status = 404;
    res.body = toPageCode(QStringLiteral("The requested URL ") + htmlEscape(document) +
                          QStringLiteral(" was not found on this server."));
}

// The page files of the web root with the answer each holds, so that a reused answer rewrites
// a file only when the file holds another one.
class PageFiles {
public:
    void save(const QString& name, const QByteArray& bytes, quint64 serial)
    {
        std::lock_guard<std::mutex> g(m_);
        saveLocked(name, bytes, serial);
    }
    void ensure(const QString& name, const QByteArray& bytes, quint64 serial)
    {
        std::lock_guard<std::mutex> g(m_);
        if (holds_.value(webRoot() + name) != serial)
            saveLocked(name, bytes, serial);
    }

private:
    void saveLocked(const QString& name, const QByteArray& bytes, quint64 serial)
    {
        const QString path = webRoot() + name;
        holds_.remove(path);
        saveInWebRoot(name, bytes);
        holds_.insert(path, serial);
    }

    std::mutex m_;
    QHash<QString, quint64> holds_;  // 0 or missing: unknown
};

// Built answers by document and raw query, valid while the change count of the data module and
// the day stay as they were when the answers were built; least recently used first out.
class PageCache {
public:
    struct Generation {
        quint64 changes = 0;
        QDate day;
        bool operator==(const Generation&) const = default;
    };
    struct Answer {
        QByteArray bytes;
        quint64 serial = 0;
    };

    bool find(const QByteArray& key, const Generation& gen, Answer& out)
    {
        std::lock_guard<std::mutex> g(m_);
        if (!(gen == gen_))
            return false;
        const auto it = index_.find(key);
        if (it == index_.end())
            return false;
        lru_.splice(lru_.begin(), lru_, it->second);
        out = it->second->answer;
        ++hits_;
        return true;
    }

    void store(const QByteArray& key, const Generation& gen, const Answer& answer)
    {
        std::lock_guard<std::mutex> g(m_);
        ++builds_;
        if (!(gen == gen_)) {
            // Answers of another generation are never valid again.
            lru_.clear();
            index_.clear();
            bytes_ = 0;
            gen_ = gen;
        }
        if (const auto it = index_.find(key); it != index_.end())
            drop(it->second);
        const qint64 cost = key.size() + answer.bytes.size();
        if (cost > kPageCacheEntryBytes)
            return;
        while (!lru_.empty() && (int(lru_.size()) >= kPageCacheEntries || bytes_ + cost > kPageCacheBytes))
            drop(std::prev(lru_.end()));
        lru_.push_front({key, answer});
        index_.emplace(key, lru_.begin());
        bytes_ += cost;
    }

    PageCacheStats stats()
    {
        std::lock_guard<std::mutex> g(m_);
        return {int(lru_.size()), bytes_, hits_, builds_};
    }

private:
    struct Entry {
        QByteArray key;
        Answer answer;
    };
    using Iter = std::list<Entry>::iterator;

    void drop(Iter it)
    {
        bytes_ -= it->key.size() + it->answer.bytes.size();
        index_.erase(it->key);
        lru_.erase(it);
    }

    std::mutex m_;
    Generation gen_;
    std::list<Entry> lru_;  // most recently used first
    std::unordered_map<QByteArray, Iter> index_;
    qint64 bytes_ = 0;
    quint64 hits_ = 0, builds_ = 0;
};

PageCache& pageCache()
{
    static PageCache c;
    return c;
}

PageFiles& pageFiles()
{
    static PageFiles f;
    return f;
}

std::atomic<quint64> lastSerial{0};

PageCache::Generation currentGeneration()
{
    return {TDataModule1::changeCount(), sysclock::today()};
}

// The generation that the page being built on this thread read its rows in.
thread_local PageCache::Generation* tReadGeneration = nullptr;

// Builds of the same page at the same generation share one answer: requests that come while
// a build runs wait for it instead of building and holding a copy of their own.
class BuildsInFlight {
public:
    struct Flight {
        PageCache::Generation gen;
        bool done = false;
        bool ok = false;
        QByteArray bytes;
    };

    // The build of the key that runs now, or null when this request is to build (then finish()).
    std::shared_ptr<Flight> join(const QByteArray& key, const PageCache::Generation& gen, bool& builder)
    {
        std::lock_guard<std::mutex> g(m_);
        const auto it = flights_.find(key);
        if (it != flights_.end() && it->second->gen == gen && !it->second->done) {
            builder = false;
            return it->second;
        }
        builder = it == flights_.end();
        if (!builder)
            return nullptr;  // an older generation's build runs: build alone
        auto f = std::make_shared<Flight>();
        f->gen = gen;
        flights_.emplace(key, f);
        return f;
    }

    bool wait(const std::shared_ptr<Flight>& f, QByteArray& bytes)
    {
        std::unique_lock<std::mutex> lk(m_);
        cv_.wait(lk, [&] { return f->done; });
        bytes = f->bytes;
        return f->ok;
    }

    void finish(const QByteArray& key, const std::shared_ptr<Flight>& f, bool ok, const QByteArray& bytes)
    {
        std::lock_guard<std::mutex> g(m_);
        f->ok = ok;
        f->bytes = bytes;
        f->done = true;
        flights_.erase(key);
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::unordered_map<QByteArray, std::shared_ptr<Flight>> flights_;
};

BuildsInFlight& buildsInFlight()
{
    static BuildsInFlight b;
    return b;
}

// The data module's lock for the reads of one page build: the writer takes it once for all the
// rows it needs, each query read whole, and releases it before it writes the page text. (Every
// query reads into its own result object, so nothing but the reads needs the lock.)
class PageReads {
public:
    PageReads() : lock_(DataModule1->lock())
    {
        if (tReadGeneration)
            *tReadGeneration = currentGeneration();
    }
    void done() { lock_.unlock(); }

private:
    std::unique_lock<std::recursive_mutex> lock_;
};

// The answer of a page: reused while nothing has changed, else built; the writer holds the data
// module's lock only while it reads its rows. False when the writer wrote nothing.
bool answerPage(Writer writer, const QString& name, const QByteArray& rawQuery, const QString& keepAs,
                QByteArray& bytes)
{
    if (!DataModule1)
        throw std::runtime_error("no data module");
    const QByteArray nameBytes = name.toUtf8();
    const QByteArray key = QByteArray::number(nameBytes.size()) + ':' + nameBytes + rawQuery;
    const PageCache::Generation asked = currentGeneration();
    PageCache::Answer hit;
    if (pageCache().find(key, asked, hit)) {
        if (!keepAs.isEmpty())
            pageFiles().ensure(keepAs, hit.bytes, hit.serial);
        bytes = hit.bytes;
        return true;
    }
    bool builder = false;
    const auto flight = buildsInFlight().join(key, asked, builder);
    if (flight && !builder) {
        if (buildsInFlight().wait(flight, bytes))
            return true;
        // The shared build failed: this request builds and fails on its own.
    }

    const quint64 serial = ++lastSerial;
    PageCache::Generation gen = asked;  // the writer's reads set the generation they saw
    tReadGeneration = &gen;
    TWebPage page;
    bool written = false;
    try {
        written = writer(page, textcodec::fromCodePage936(rawQuery));
    } catch (...) {
        tReadGeneration = nullptr;
        if (flight && builder)
            buildsInFlight().finish(key, flight, false, {});
        // What was written so far stays, as the page's file would.
        if (!keepAs.isEmpty())
            pageFiles().save(keepAs, page.bytes(), 0);
        throw;
    }
    tReadGeneration = nullptr;
    bytes = page.bytes();
    page = TWebPage();
    if (flight && builder)
        buildsInFlight().finish(key, flight, written, bytes);
    if (!written)
        return false;
    if (!keepAs.isEmpty())
        pageFiles().save(keepAs, bytes, serial);
    if (currentGeneration() == gen)
        pageCache().store(key, gen, {bytes, serial});
    return true;
}

// Runs the body of a page that ends with "</body>" and "</html>" even when its build fails.
template <class F>
void closedPage(TWebPage& page, F&& body)
{
    try {
        body();
    } catch (...) {
        writePageEnd(page);
        throw;
    }
    writePageEnd(page);
}

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// A database value as page text: markup characters become character references.
QString html(const QVariant& v)
{
    return htmlEscape(text(v));
}

// A whole number as the pages read their keys: optional sign, then decimal digits only.
bool parseWhole(const QString& s, qint64& out)
{
    qsizetype i = (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) ? 1 : 0;
    if (i >= s.size() || s.size() > 19)
        return false;
    for (qsizetype k = i; k < s.size(); ++k)
        if (s.at(k) < QLatin1Char('0') || s.at(k) > QLatin1Char('9'))
            return false;
    bool ok = false;
    out = s.toLongLong(&ok);
    return ok;
}

QString yearText(int year)
{
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

// A stored date text shown in the given Qt format; what is no date stays as it is.
QString dateText(const QVariant& v, const QString& format)
{
    const QString s = text(v);
    const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(format) : s;
}

void writeCells(TWebPage& page, const QString& cellStart, const QStringList& values)
{
    for (const QString& v : values)
        page.writeln(4, cellStart + v + QStringLiteral("</td>"));
}

// A row of header cells given as "name" or "name|width".
void writeHeaderRow(TWebPage& page, const QString& rowStart, const char* const* cells, int count)
{
    page.writeln(3, rowStart);
    for (int i = 0; i < count; ++i) {
        const QString c = QString::fromUtf8(cells[i]);
        const qsizetype bar = c.indexOf(QLatin1Char('|'));
        if (bar < 0)
            page.writeln(4, QStringLiteral("<td>") + c + QStringLiteral("</td>"));
        else
            page.writeln(4, QStringLiteral("<td width=\"") + c.mid(bar + 1) + QStringLiteral("\">") + c.left(bar) +
                                QStringLiteral("</td>"));
    }
    page.writeln(3, QStringLiteral("</tr>"));
}

}  // namespace

// ---- the page --------------------------------------------------------------------------

void TWebPage::writeln(int tabs, const QString& line)
{
    bytes_.append(tabs, '\t');
    textcodec::appendCodePage936(bytes_, line);
    bytes_.append("\r\n", 2);
}

void TWebPage::writeParts(int tabs, std::string_view open, QStringView text, std::string_view close)
{
    bytes_.append(tabs, '\t');
    bytes_.append(open.data(), qsizetype(open.size()));
    textcodec::appendCodePage936(bytes_, text);
    bytes_.append(close.data(), qsizetype(close.size()));
    bytes_.append("\r\n", 2);
}

void TWebPage::writeParts(int tabs, std::string_view open, std::string_view ascii, std::string_view close)
{
    bytes_.append(tabs, '\t');
    bytes_.append(open.data(), qsizetype(open.size()));
    bytes_.append(ascii.data(), qsizetype(ascii.size()));
    bytes_.append(close.data(), qsizetype(close.size()));
    bytes_.append("\r\n", 2);
}

void TWebPage::writeAscii(int tabs, std::string_view line)
{
    bytes_.append(tabs, '\t');
    bytes_.append(line.data(), qsizetype(line.size()));
    bytes_.append("\r\n", 2);
}

QString webRoot()
{
    return ProgramDir + QStringLiteral("qmROOT/");
}

PageCacheStats pageCacheStats()
{
    return pageCache().stats();
}

// ---- the handler -----------------------------------------------------------------------

void server1CommandGet(const httpserver::Request& request, httpserver::Response& response)
{
    response.charSet = "gb2312";
    response.contentType = "text/html;Charset=gb2312";
    const QString document = decodeDocument(request.path);
    QString name = document == QLatin1String("/") ? QStringLiteral("index.htm") : document;
    name = upperAscii(name);
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        name = name.mid(slash + 1);
    if (!isPlainName(name))
        return answerNotFound(response, document);

    if (const Writer writer = writerFor(name)) {
        QByteArray bytes;
        if (!answerPage(writer, name, request.rawQuery, keepsFile(name) ? name : QString(), bytes))
            return answerNotFound(response, document);
        response.status = 200;
        response.body = bytes;
        return;
    }
    const QString actual = findInWebRoot(name);
    QFile f(webRoot() + actual);
    if (actual.isEmpty() || !f.open(QIODevice::ReadOnly))
        return answerNotFound(response, document);
    response.status = 200;
    response.body = f.readAll();
}

// ---- page framework --------------------------------------------------------------------

void writeHead(TWebPage& page, const QString& title, const QString& tdFont)
{
    page.writeln(QStringLiteral("<head>"));
    page.writeln(QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"));
    page.writeln(QStringLiteral("<META HTTP-EQUIV=\"pragma\" CONTENT=\"no-cache\">"));
    page.writeln(QStringLiteral("<META HTTP-EQUIV=\"Cache-Control\" CONTENT=\"no-store, no-cache,must-revalidate\">"));
    page.writeln(QStringLiteral("<META HTTP-EQUIV=\"expires\" CONTENT=\"Wed,26 Feb 1997 08:21:57 GMT\">"));
    page.writeln(QStringLiteral("<meta http-equiv=\"Expires\" content=\"0\">"));
    page.writeln(QStringLiteral("<title>") + title + QStringLiteral("</title>"));
    page.writeln(QStringLiteral("<style type=\"text/css\">"));
    page.writeln(QStringLiteral(".s01 {border:1px inset; background-color:#ffffff;vertical-align:text-bottom}"));
    page.writeln(QStringLiteral("A{text-transform:none;text-decoration:none;}"));
    page.writeln(QStringLiteral("A:hover{color:red;text-decoration:underline;}"));
    page.writeln(QStringLiteral("body{font-size:9pt}"));
    page.writeln(QStringLiteral("input{font-size:9pt}"));
    page.writeln(QStringLiteral("select{font-size:9pt}"));
    page.writeln(QStringLiteral("td{font-size:") + tdFont + QStringLiteral("}"));
    page.writeln(QStringLiteral("</style>"));
    page.writeln(QStringLiteral("</head>"));
}

void writeBodyStart(TWebPage& page, bool withBreak)
{
    page.writeln(QStringLiteral("<body>"));
    if (withBreak)
        page.writeln(QStringLiteral("  <br>"));
}

void writeNavigationBar(TWebPage& page, const QString& title)
{
    page.writeln(2, QStringLiteral("<table border=0 width=\"1280\" id=\"table2\" background=\"aa.JPG\">"));
    page.writeln(3, QStringLiteral("<tr>"));
    page.writeln(4, QStringLiteral("<td width=\"180\"><font color=\"#0000FF\"><b>&nbsp;&nbsp;&nbsp; 项目:") + title +
                        QStringLiteral("</b></font></td>"));
    page.writeln(4, QStringLiteral("<td><a href=\"index.htm\">流水帐</a>  <a href=\"yimioreibo.htm?yimioname=1\">月报表</a>  "
                                   "<a href=\"sanyu.htm?yimioname=1\">疫苗剩余</a>"));
    page.writeln(4, QStringLiteral("<a href=\"xiandong.htm?yimioname=1\">按乡统计</a></td>"));
    page.writeln(4, QStringLiteral("<td width=\"198\">") + kIdeographicSpace + QStringLiteral("</td>"));
    page.writeln(3, QStringLiteral("</tr>"));
    page.writeln(2, QStringLiteral("</table>"));
}

void writeLayoutStart(TWebPage& page, bool twoBlanks)
{
    page.writeln(0, twoBlanks ? QStringLiteral("<table border=\"1\" width=\"1280\" id=\"table1\"  bordercolor=\"#CCFFFF\">")
                              : QStringLiteral("<table border=\"1\" width=\"1280\" id=\"table1\" bordercolor=\"#CCFFFF\">"));
    page.writeln(1, QStringLiteral("<tr>"));
    page.writeln(2, QStringLiteral("<td colspan=\"2\">"));
    page.writeln(2, QStringLiteral("</td>"));
    page.writeln(1, QStringLiteral("</tr>"));
    page.writeln(1, QStringLiteral("<tr>"));
    page.writeln(2, QStringLiteral("<td width=\"180\" valign=\"top\">"));
    page.writeln(2, QStringLiteral("<table border=\"0\" width=\"100%\" id=\"table4\" cellspacing=\"3\" cellpadding=\"2\" "
                                   "bordercolor=\"#99CCFF\" style=\"border-collapse: collapse\">"));
}

void writePageTop(TWebPage& page, const QString& title, bool twoBlanks, const QString& tdFont)
{
    writeHead(page, title, tdFont);
    writeBodyStart(page, true);
    writeNavigationBar(page, title);
    writeLayoutStart(page, twoBlanks);
}

void writeMenuEnd(TWebPage& page)
{
    page.writeln(2, QStringLiteral("</table>"));
    page.writeln(2, QStringLiteral("</td>"));
}

void writeContentCellStart(TWebPage& page)
{
    page.writeln(2, QStringLiteral("<td width=\"1100\" rowspan=\"2\"  valign=\"top\" >"));
}

void writeContentTableStart(TWebPage& page)
{
    page.writeln(2, QStringLiteral("<table border=\"1\" width=\"100%\" id=\"table3\" cellspacing=\"0\" "
                                   "bordercolor=\"#FFCCCC\" style=\"border-collapse: collapse\" cellpadding=\"0\">"));
}

void writeLayoutEnd(TWebPage& page)
{
    page.writeln(3, QStringLiteral("</table>"));
    page.writeln(2, QStringLiteral("</td>"));
    page.writeln(1, QStringLiteral("</tr>"));
    page.writeln(0, QStringLiteral("</table>"));
}

void writePageEnd(TWebPage& page)
{
    page.writeln(QStringLiteral("</body>"));
    page.writeln(QStringLiteral("</html>"));
}

namespace {

// The categories of the menu, each with the ID and name of its vaccine types.
using CategoryMenu = QList<QPair<QString, ResultSet>>;

ResultSet readVaccineLinks(const QString& category)
{
    return DataModule1->query(
        QStringLiteral("select ID, cname from sanbintype_zi where yimztye = ? order by clindex, ID"), {category});
}

CategoryMenu readCategoryMenu()
{
    const ResultSet cats = DataModule1->query(QStringLiteral("select * from sanbintype order by clindex, ID"));
    CategoryMenu menu;
    for (int r = 0; r < cats.rowCount(); ++r) {
        const QString category = text(cats.value(r, QStringLiteral("yimztye")));
        menu.append({category, readVaccineLinks(category)});
    }
    return menu;
}

void writeVaccineLinkRows(TWebPage& page, const ResultSet& types)
{
    for (int r = 0; r < types.rowCount(); ++r) {
        page.writeln(3, QStringLiteral("<tr>"));
        page.writeln(4, QStringLiteral("<td width=\"17%\"></td>"));
        page.writeln(4, QStringLiteral("<td width=\"83%\"><a href=\"yaomo.htm?yimioname=") +
                            html(types.value(r, 0)) + QStringLiteral("\">") + html(types.value(r, 1)) +
                            QStringLiteral("</a></td>"));
        page.writeln(3, QStringLiteral("</tr>"));
    }
}

void writeCategoryMenu(TWebPage& page, const CategoryMenu& menu)
{
    for (const auto& [category, types] : menu) {
        page.writeln(3, QStringLiteral("<tr>"));
        page.writeln(4, QStringLiteral("<td colspan=\"2\">") + htmlEscape(category) + QStringLiteral("</td>"));
        page.writeln(3, QStringLiteral("</tr>"));
        writeVaccineLinkRows(page, types);
    }
}

}  // namespace

void writeCategoryMenu(TWebPage& page)
{
    PageReads reads;
    const CategoryMenu menu = readCategoryMenu();
    reads.done();
    writeCategoryMenu(page, menu);
}

void writeVaccineLinks(TWebPage& page, const QString& category)
{
    PageReads reads;
    const ResultSet types = readVaccineLinks(category);
    reads.done();
    writeVaccineLinkRows(page, types);
}

// ---- start page ------------------------------------------------------------------------

bool writeLedgerPage(TWebPage& page, const QString& /*query*/)
{
    static const char* const header[] = {
        "领苗日期|5%", "疫苗属性|5%", "生产企业|5%", "疫苗剂型|5%", "规格|3%", "疫苗批号", "失效期|5%",
        "批准文号",    "批签发|4%",   "进出库类型|6%", "进库数量", "出库数量|5%", "去向来源单位", "剩余库存|5%",
        "进库累计|5%", "出库累计",    "领取人|4%",   "经手人",    "备注|3%"};
    closedPage(page, [&] {
        writePageTop(page, QStringLiteral("流水帐"), true);
        PageReads reads;
        const CategoryMenu menu = readCategoryMenu();
        reads.done();
        writeCategoryMenu(page, menu);
        writeMenuEnd(page);
        writeContentCellStart(page);
        writeContentTableStart(page);
        page.writeln(3, QStringLiteral("<tr>"));
        page.writeln(4, QStringLiteral("<td colspan=\"19\" background=\"aa.JPG\">") + kIdeographicSpace +
                            QStringLiteral("</td>"));
        page.writeln(3, QStringLiteral("</tr>"));
        writeHeaderRow(page, QStringLiteral("<tr>"), header, int(std::size(header)));
        page.writeln(3, QStringLiteral("<tr>"));
        for (int i = 0; i < 19; ++i)
            page.writeln(4, QStringLiteral("<td>") + kIdeographicSpace + QStringLiteral("</td>"));
        page.writeln(3, QStringLiteral("</tr>"));
        writeLayoutEnd(page);
    });
    return true;
}

// ---- vaccine ledger page ---------------------------------------------------------------

namespace {

// Running values of one ledger page.
struct Running {
    qint64 balance = 0, in = 0, out = 0, pool = 0, returned = 0;

    void add(int type, qint64 su)
    {
        switch (type) {
        case 0: case 1: case 7: case 6:
            in += su;
            break;
        case 2:
            out -= su;
            pool += su;
            returned += su;
            break;
        case 3: case 4: case 5:
            out += -su;
            if (pool > 0)
                pool -= -su;
            break;
        case 8:
            if (pool > 0) {
                out += -su;
                pool -= -su;
            } else {
                in += su;
            }
            break;
        default:
            break;
        }
        balance += su;
    }
};

// A missing value has no word (the display texts read it as 0).
QString wordOf(QString (*word)(const QVariant&), const QVariant& v)
{
    return v.isNull() ? QString() : word(v);
}

// A stored date "yyyy-MM-dd..." as its month and day (or whole), else the text as it is.
QString ledgerDate(const QVariant& v, bool monthDay)
{
    const QString s = text(v);
    const auto digits = [&](int from, int n) {
        int x = 0;
        for (int k = from; k < from + n; ++k) {
            const char16_t c = s.at(k).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            x = x * 10 + (c - u'0');
        }
        return x;
    };
    if (s.size() >= 10 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-')) {
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        if (y >= 0 && m >= 0 && d >= 0 && QDate::isValid(y, m, d))
            return monthDay ? s.mid(5, 5) : s.left(10);
    }
    return s;
}

// One cell line "<td...>" + value + "</td>" of a ledger row.
void ledgerCell(TWebPage& page, std::string_view open, QStringView value, std::string_view close = "</td>")
{
    page.writeParts(4, open, value, close);
}

void ledgerNumber(TWebPage& page, std::string_view open, qint64 n)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    page.writeParts(4, open, std::string_view(buf, size_t(r.ptr - buf)), "</td>");
}

void writeLedgerBody(TWebPage& page, const QString& key)
{
    writePageTop(page, QStringLiteral("疫苗领取流水帐"), false);

    qint64 id = 0;
    const bool hasKey = parseWhole(key, id);
    QString name;
    int rest = 0;
    ResultSet rows;
    std::exception_ptr rowsFailed;  // the page is written up to its header row, then fails
    PageReads reads;
    const CategoryMenu menu = readCategoryMenu();
    if (hasKey) {
        const ResultSet type = DataModule1->query(QStringLiteral("select cname from sanbintype_zi where ID = ?"), {id});
        name = text(type.field(QStringLiteral("cname")));
    }
    if (!name.isEmpty()) {
        DataModule1->getoldnian(name, rest);
        // Every journal row once, with the batch master row of its own vaccine and batch when there is one.
        try {
            rows = DataModule1->query(
                QStringLiteral("select n.rikaudate, n.ricutype, n.yesnomain, n.ridanwei, c.yiji, c.weigei, n.yibinho, "
                               "n.jisixio, c.biweiho, c.bijianfa, n.su, n.rucudawei, n.cuwanli, n.wanli, n.bazu "
                               "from rikau_n n left join rikau_ci c on c.ID = "
                               "(select min(ID) from rikau_ci where cname = n.cname and yibinho = n.yibinho) "
                               "where n.cname = ? and strftime('%Y', n.rikaudate) = ? "
                               "order by n.rikaudate, n.ID"),
                {name, yearText(sysclock::today().year())});
        } catch (...) {
            rowsFailed = std::current_exception();
        }
    }
    reads.done();

    writeCategoryMenu(page, menu);
    writeMenuEnd(page);
    if (name.isEmpty())
        return;

    writeContentCellStart(page);
    writeContentTableStart(page);
    page.writeln(3, QStringLiteral("<tr>"));
    page.writeln(4, QStringLiteral("<td colspan=\"19\">") + htmlEscape(name) + QStringLiteral("流水帐：(其中去年剩余:") +
                        QString::number(rest) + QStringLiteral(")</td>"));
    page.writeln(3, QStringLiteral("</tr>"));
    static const char* const header[] = {
        "领苗日期|4%", "疫苗属性|3%", "生产企业|5%",  "疫苗剂型|3%",     "规格|5%",     "疫苗批号|4%", "失效期|6%",
        "批准文号|4%", "批签发|4%",   "进出库类型|5%", "进库数量|4%",    "出库数量|4%", "去向来源单位|8%",
        "剩余库存|5%", "进库累计|5%", "出库累计",     "领取人|4%",       "经手人",      "备注|5%"};
    writeHeaderRow(page, QStringLiteral("<tr bgcolor=\"#0099FF\">"), header, int(std::size(header)));
    if (rowsFailed)
        std::rethrow_exception(rowsFailed);

    Running run;
    run.balance = rest;
    QString escaped;
    const auto esc = [&](const QVariant& v) -> QStringView {
        escaped = html(v);
        return escaped;
    };
    page.reserve(page.bytes().size() + qsizetype(rows.rowCount()) * 560);
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QVariantList& v = rows.row(r);
        const int t = v.at(1).isNull() ? -1 : v.at(1).toInt();
        const qint64 su = v.at(10).toLongLong();
        const bool incoming = t == 0 || t == 1 || t == 2;
        page.writeAscii(3, (r % 2 == 0) ? "<tr>" : "<tr bgcolor=\"#CCFFFF\">");
        run.add(t, su);
        QString maker = text(v.at(3));
        if (maker.size() > 4)
            maker.truncate(4);
        const std::string_view open = t == 0 ? "<td bgcolor=\"#FF0000\">"
                                      : t == 1 ? "<td bgcolor=\"#FFc000\">"
                                      : t == 2 ? "<td bgcolor=\"#FFCCFF\">"
                                               : "<td>";
        ledgerCell(page, open, QString(htmlEscape(ledgerDate(v.at(0), true)) + kIdeographicSpace));
        ledgerNumber(page, open, v.at(2).toLongLong());
        ledgerCell(page, open, htmlEscape(maker));
        ledgerCell(page, open, wordOf(displayTexts::yijiText, v.at(4)));
        ledgerCell(page, open, esc(v.at(5)));
        ledgerCell(page, open, esc(v.at(6)));
        ledgerCell(page, open, htmlEscape(ledgerDate(v.at(7), false)));
        ledgerCell(page, open, esc(v.at(8)));
        ledgerCell(page, open, esc(v.at(9)));
        ledgerCell(page, open, wordOf(displayTexts::ricutypeText, v.at(1)));
        ledgerNumber(page, open, incoming ? su : 0);
        ledgerNumber(page, open, incoming ? 0 : su);
        ledgerCell(page, open, v.at(11).isNull() ? QStringView(u" ") : esc(v.at(11)));
        ledgerNumber(page, open, run.balance);
        ledgerNumber(page, open, run.in);
        ledgerNumber(page, open, run.out);
        ledgerCell(page, open, esc(v.at(12)));
        ledgerCell(page, open, esc(v.at(13)));
        ledgerCell(page, open, esc(v.at(14)));
        page.writeAscii(3, "</tr>");
    }
    page.writeln(3, QStringLiteral("</table>"));
    page.writeln(QStringLiteral("其中去年剩余：") + QString::number(rest) + QStringLiteral("    下级退回：") +
                 QString::number(run.returned) + QStringLiteral("   共：") + QString::number(rest + run.returned) +
                 QStringLiteral("   ") + QString::number(run.in) + QStringLiteral("-") + QString::number(run.out) +
                 QStringLiteral("+") + QString::number(rest) + QStringLiteral("=") +
                 QString::number(run.in + rest - run.out) + QStringLiteral("(") + QString::number(run.balance) +
                 QStringLiteral(")"));
    page.writeln(2, QStringLiteral("</td>"));
    page.writeln(1, QStringLiteral("</tr>"));
    page.writeln(QStringLiteral("</table>"));
}

}  // namespace

bool writeVaccineLedgerPage(TWebPage& page, const QString& query)
{
    closedPage(page, [&] { writeLedgerBody(page, GetQueryParam(query, QStringLiteral("yimioname"))); });
    return true;
}

// ---- stock reminder page ---------------------------------------------------------------

bool writeStockReminderPage(TWebPage& page, const QString& query)
{
    const QString key = GetQueryParam(query, QStringLiteral("yimioname"));
    qint64 n = 0;
    if (!parseWhole(key, n) || n < INT_MIN || n > INT_MAX)
        throw std::runtime_error("'" + key.toStdString() + "' is not a valid integer value");
    const bool freeClass = n == 1;

    writePageTop(page, QStringLiteral("疫苗剩余情况"), true);
    page.writeln(3, QStringLiteral("<tr>"));
    page.writeln(4, QStringLiteral("<td colspan=\"2\"><a href=\"sanyu.htm?yimioname=1\">一类疫苗</a></td>"));
    page.writeln(3, QStringLiteral("</tr>"));
    page.writeln(3, QStringLiteral("<tr>"));
    page.writeln(4, QStringLiteral("<td colspan=\"2\"><a href=\"sanyu.htm?yimioname=2\">二类疫苗</a></td>"));
    page.writeln(3, QStringLiteral("</tr>"));
    writeMenuEnd(page);
    writeContentCellStart(page);
    writeContentTableStart(page);
    page.writeln(3, QStringLiteral("<tr>"));
    page.writeln(4, freeClass ? QStringLiteral("<td colspan=\"3\">一类疫苗剩余情况</td>")
                         : QStringLiteral("<td colspan=\"3\">二类疫苗剩余情况</td>"));
    page.writeln(3, QStringLiteral("</tr>"));
    static const char* const header[] = {"疫苗名称|5%", "预定提醒数量|5%", "剩余数量|5%"};
    writeHeaderRow(page, QStringLiteral("<tr>"), header, int(std::size(header)));

    struct Low {
        QString name;
        qint64 reminder, sanyu;
    };
    QList<Low> low;
    PageReads reads;
    const ResultSet stock = DataModule1->query(
        freeClass ? QStringLiteral("select *,max(lancusu) from outkau where yesnomain=0  group by cname  order by sanyu")
             : QStringLiteral("select *,max(lancusu) from outkau where yesnomain=1  group by cname  order by sanyu"));
    for (int r = 0; r < stock.rowCount(); ++r) {
        const QString name = text(stock.value(r, QStringLiteral("cname")));
        const qint64 sanyu = stock.value(r, QStringLiteral("sanyu")).toLongLong();
        const ResultSet type = DataModule1->query(
            QStringLiteral("select baoyin from sanbintype_zi where cname = ? order by ID limit 1"), {name});
        const qint64 reminder = type.isEmpty() ? 100 : type.field(QStringLiteral("baoyin")).toLongLong();
        if (sanyu < reminder)
            low.append({name, reminder, sanyu});
    }
    reads.done();
    for (const Low& l : low) {
        page.writeln(3, QStringLiteral("<tr>"));
        writeCells(page, QStringLiteral("<td width=\"5%\">"),
                   {htmlEscape(l.name), QString::number(l.reminder), QString::number(l.sanyu)});
        page.writeln(3, QStringLiteral("</tr>"));
    }
    writeLayoutEnd(page);
    writePageEnd(page);
    return true;
}

// ---- monthly report page ---------------------------------------------------------------

namespace {

// A block of source lines, each written as one page line without indent.
void writeLines(TWebPage& page, const char* block)
{
    const QStringList lines = QString::fromUtf8(block).split(QLatin1Char('\n'));
    for (const QString& l : lines)
        if (!l.isEmpty())
            page.writeln(l);
}

const char kPrintScript[] = R"JS(<script language=javascript>
function doPrint() {
	var whole = window.document.body.innerHTML;
	var start = "<!--startprint-->";
	var end = "<!--endprint-->";
	var part = whole.substr(whole.indexOf(start) + 17);
	part = part.substring(0, part.indexOf(end));
	window.document.body.innerHTML = part;
	window.print();
	window.document.body.innerHTML = whole;
}
</script>)JS";

QString monthText(int year, int month)
{
    return yearText(year) + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

// The month of the key: an empty key has none (0); anything but 1 to 12 fails the build.
int monthOfKey(const QString& key)
{
    qint64 m = 0;
    if (!parseWhole(key, m) || m < 1 || m > 12)
        throw std::runtime_error("'" + key.toStdString() + "' is not a month");
    return int(m);
}

// One cell of the monthly table: the value, an ideographic space, the header's width.
QString monthCell(const char* width, const QString& value)
{
    return QStringLiteral("<td width=\"") + QLatin1String(width) + QStringLiteral("\">") + value + kIdeographicSpace +
           QStringLiteral("</td>");
}

void writeMonthlyBody(TWebPage& page, const QString& key)
{
    writeHead(page, QStringLiteral("疫苗每月报表"), QStringLiteral("11pt"));
    writeBodyStart(page, true);
    writeNavigationBar(page, QStringLiteral("疫苗每月报表"));
    writeLayoutStart(page, false);
    page.writeln(3, QStringLiteral("<tr>"));
    page.writeln(4, QStringLiteral("<td colspan=\"2\">月份（运转次数）</td>"));
    page.writeln(3, QStringLiteral("</tr>"));
    for (int m = 1; m <= 12; ++m) {
        page.writeln(3, QStringLiteral("<tr>"));
        page.writeln(4, QStringLiteral("<td width=\"17%\"></td>"));
        page.writeln(4, QStringLiteral("<td width=\"83%\"><a href=\"yimioreibo.htm?yimioname=%1\">%1月</a></td>").arg(m));
        page.writeln(3, QStringLiteral("</tr>"));
    }
    writeMenuEnd(page);

    writeContentCellStart(page);
    page.writeln(QStringLiteral("<!--startprint-->"));
    page.writeln(2, QStringLiteral("<table border=\"1\" width=\"100%\" id=\"table2\" style=\"border-collapse: collapse\" "
                                   "bordercolor=\"#99CCFF\">"));
    page.writeln(3, QStringLiteral("<tr bgcolor=\"#c8e8fe\">"));
    static const char* const header[][2] = {
        {"疫苗名称", "181"},     {"上次结余", "80"},      {"本次入库", "75"},     {"本年累计入库", "74"},
        {"本次出库", "85"},      {"本年累计出库", "80"},  {"剩余库数", "80"},     {"下期计划", "77"},
        {"本次接种人次", "115"}, {"本年累计人次", "100"}, {"损耗系数", nullptr}};
    for (const auto& h : header)
        page.writeln(4, (h[1] ? QStringLiteral("<td align=\"center\" width=\"") + QLatin1String(h[1]) + QStringLiteral("\">")
                              : QStringLiteral("<td align=\"center\">")) +
                            QString::fromUtf8(h[0]) + QStringLiteral("</td>"));
    page.writeln(3, QStringLiteral("</tr>"));

    const int month = key.isEmpty() ? 0 : monthOfKey(key);
    const int year = sysclock::today().year();
    PageReads reads;
    const QList<MonthRow> rows = month ? buildMonthRows(month) : QList<MonthRow>();
    // The rabies doses of the unit, from the older wide movement table.
    const ResultSet rabies = month ? DataModule1->query(
                                         QStringLiteral("select cname, sum(cast(cusu as integer)) from rikau "
                                                        "where strftime('%Y%m', rikaudate) = ? and bazu = '-' "
                                                        "and instr(rucudawei, '结防') > 0 and instr(cname, '狂') > 0 "
                                                        "group by cname order by min(ID)"),
                                         {monthText(year, month)})
                                   : ResultSet();
    reads.done();
    for (int r = 0; r < rows.size(); ++r) {
        const MonthRow& m = rows[r];
        page.writeln(3, r % 2 == 0 ? QStringLiteral("<tr height=\"32\">") : QStringLiteral("<tr bgcolor=\"#CCFFFF\" height=\"32\">"));
        const QString n[] = {htmlEscape(m.cname),          QString::number(m.lastRest), QString::number(m.monthIn),
                             QString::number(m.yearIn),    QString::number(m.monthOut), QString::number(-qint64(m.yearOut)),
                             QString::number(m.rest),      QString::number(m.plan),     QString::number(m.doses),
                             QString::number(m.yearDoses)};
        for (int c = 0; c < 10; ++c)
            page.writeln(4, monthCell(header[c][1], n[c]));
        page.writeln(4, QStringLiteral("<td>") + kIdeographicSpace + QStringLiteral("</td>"));
        page.writeln(3, QStringLiteral("</tr>"));
    }
    page.writeln(3, QStringLiteral("<tr bgcolor=\"#CCFFFF\" height=\"32\">"));
    page.writeln(4, QStringLiteral("<td colspan=\"11\">"));
    page.writeln(4, QStringLiteral("</td>"));
    page.writeln(3, QStringLiteral("</tr>"));
    page.writeln(2, QStringLiteral("</table>"));
    page.writeln(QStringLiteral("<br>"));
    writeLines(page, R"TXT(填写说明：1：乡级接种单位单月10日前向当地疾控机构报告，“上次结余数”指上期“剩余库存数”；“疫苗入
库数“和”疫苗出库数“是指疫苗进出库数，”“指当期末剩余库存数；”本次“是指当期的情况；”
累计“是指当年的累计。”接种人次数“指接种疫苗实际人次数;"损耗系统“=累计出库数/累计接种人
次数。3、“下期计划领取数”是指2个月后计划领取的疫苗数。例如此时为9月20日，“下期计划领取数”是指日
月份疫苗计划领取数。4、乙肝疫苗、无细胞百白破疫苗、注射器单位为“支”，其余疫苗单位为“人份”。)TXT");
    page.writeln(2, QStringLiteral("</td>"));
    page.writeln(QStringLiteral("</table>"));
    page.writeln(QStringLiteral("<!--endprint-->"));
    page.writeln(QStringLiteral("<a href=\"javascript:;\" onClick=\"doPrint()\">打印</a><br>"));

    page.writeln(QStringLiteral("本单位狂免：") + yearText(year) + QStringLiteral("年") + htmlEscape(key) +
                 QStringLiteral("月<br>"));
    for (int r = 0; r < rabies.rowCount(); ++r)
        page.writeln(html(rabies.value(r, 0)) + QStringLiteral(":") + QString::number(rabies.value(r, 1).toLongLong()) +
                     QStringLiteral(" 人份<br>"));
}

}  // namespace

QList<MonthRow> buildMonthRows(int month)
{
    if (month < 1 || month > 12)
        throw std::runtime_error("month " + std::to_string(month) + " is out of range");
    std::lock_guard<std::recursive_mutex> hold(DataModule1->lock());
    const int year = sysclock::today().year();
    const QDate lastDay(year, month, TDataModule1::DaysInAMonth(year, month));
    const QString thisMonth = monthText(year, month);
    const QString previousMonth = month == 1 ? monthText(year - 1, 12) : monthText(year, month - 1);

    // One row per name; a name listed twice keeps the place of its first type.
    const ResultSet types = DataModule1->query(QStringLiteral(
        "select cname from sanbintype_zi where ctype=0 group by cname order by min(clindex), min(ID)"));
    QList<MonthRow> rows;
    rows.reserve(types.rowCount());
    for (int r = 0; r < types.rowCount(); ++r) {
        MonthRow m;
        m.cname = text(types.value(r, 0));
        DataModule1->getmonthsansu(m.cname, previousMonth, m.lastRest, true);
        DataModule1->getbencusubenrisu(m.cname, thisMonth, thisMonth, m.monthIn, m.monthOut, true);
        int borrowedIn = 0, givenBack = 0;
        DataModule1->getyaersenyu(m.cname, lastDay, lastDay, m.yearIn, m.yearOut, borrowedIn, givenBack, true);
        const ResultSet rest = DataModule1->query(
            QStringLiteral("select sum(cast(su as integer)) from rikau_n where cname = ? "
                           "and strftime('%Y%m%d', rikaudate) <= ?"),
            {m.cname, lastDay.toString(QStringLiteral("yyyyMMdd"))});
        m.rest = std::max<qint64>(0, rest.value(0, 0).toLongLong());
        rows << m;
    }
    return rows;
}

bool writeMonthlyReportPage(TWebPage& page, const QString& query)
{
    writeLines(page, kPrintScript);
    closedPage(page, [&] { writeMonthlyBody(page, GetQueryParam(query, QStringLiteral("yimioname"))); });
    return true;
}

// ---- township page ---------------------------------------------------------------------

namespace {

const char kCalendarScript[] = R"JS(<script type="text/javascript">
var calTarget = null;
var calYear = 2000, calMonth = 0;
var calMonthNames = ["一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"];
document.write('<div id="calendardiv" onclick="calStop(event)" style="position:absolute;display:none;z-index:9999;background-color:#FFFFFF;border:1px solid #99CCFF;padding:2px"></div>');
function calStop(e) {
	if (!e) e = window.event;
	if (e.stopPropagation) e.stopPropagation(); else e.cancelBubble = true;
}
function calHide() {
	document.getElementById("calendardiv").style.display = "none";
}
if (document.addEventListener) document.addEventListener("click", calHide, false); else document.attachEvent("onclick", calHide);
function calPad(n) {
	return (n < 10 ? "0" : "") + n;
}
function calSetMonth(y, m) {
	if (m < 0) { m = 11; y--; }
	if (m > 11) { m = 0; y++; }
	if (y < 2000) { y = 2000; m = 0; }
	if (y > 2049) { y = 2049; m = 11; }
	calYear = y; calMonth = m;
	calDraw();
}
function fPopCalendar(evt, popCtrl, dateCtrl) {
	calStop(evt);
	calTarget = dateCtrl;
	var x = 0, y = popCtrl.offsetHeight;
	for (var o = popCtrl; o; o = o.offsetParent) { x += o.offsetLeft; y += o.offsetTop; }
	var div = document.getElementById("calendardiv");
	div.style.left = x + "px";
	div.style.top = y + "px";
	var t = new Date();
	calSetMonth(t.getFullYear(), t.getMonth());
	div.style.display = "block";
}
function calPick(y, m, d) {
	var t = new Date(y, m, d);
	if (calTarget) calTarget.value = t.getFullYear() + "-" + calPad(t.getMonth() + 1) + "-" + calPad(t.getDate());
	calHide();
}
function calSelect() {
	calSetMonth(parseInt(document.getElementById("tbSelYear").value, 10), parseInt(document.getElementById("tbSelMonth").value, 10));
}
function calDay(t, today, inMonth) {
	var k = t.getDay();
	var isToday = t.getFullYear() == today.getFullYear() && t.getMonth() == today.getMonth() && t.getDate() == today.getDate();
	var colour = !inMonth ? "#E0E0E0" : (k == 0 || k == 6 ? "#FF0000" : "#444444");
	var ground = isToday ? "#79D0FF" : "#F4F4F4";
	var over = isToday ? "#6699FF" : "#79D0FF";
	return '<td align="center" style="height:12px;cursor:pointer;background-color:' + ground + ';color:' + colour + ';font-size:12px;font-weight:bold"'
		+ ' onmouseover="this.style.backgroundColor=\'' + over + '\'" onmouseout="this.style.backgroundColor=\'' + ground + '\'"'
		+ ' onclick="calPick(' + t.getFullYear() + ',' + t.getMonth() + ',' + t.getDate() + ')">' + t.getDate() + '</td>';
}
function calDraw() {
	var today = new Date();
	var h = '<table border="0" cellspacing="1" cellpadding="1" style="font-size:12px">';
	h += '<tr><td colspan="7" align="center" nowrap><input type="button" value="&lt;" onclick="calSetMonth(calYear, calMonth - 1)"> ';
	h += '<select id="tbSelYear" onchange="calSelect()">';
	for (var y = 2000; y <= 2049; y++) h += '<option value="' + y + '"' + (y == calYear ? ' selected' : '') + '>' + y + '年</option>';
	h += '</select><select id="tbSelMonth" onchange="calSelect()">';
	for (var m = 0; m < 12; m++) h += '<option value="' + m + '"' + (m == calMonth ? ' selected' : '') + '>' + calMonthNames[m] + '</option>';
	h += '</select> <input type="button" value="&gt;" onclick="calSetMonth(calYear, calMonth + 1)"></td></tr><tr>';
	var heads = ["日", "一", "二", "三", "四", "五", "六"];
	for (var k = 0; k < 7; k++) h += '<td align="center" style="font-size:12px">' + heads[k] + '</td>';
	h += '</tr>';
	var first = 1 - new Date(calYear, calMonth, 1).getDay();
	for (var w = 0; w < 6; w++) {
		h += '<tr>';
		for (var d = 0; d < 7; d++) {
			var t = new Date(calYear, calMonth, first + w * 7 + d);
			h += calDay(t, today, t.getMonth() == calMonth);
		}
		h += '</tr>';
	}
	h += '<tr><td colspan="7" align="center" style="cursor:pointer;font-size:12px" onclick="calPick(' + today.getFullYear() + ',' + today.getMonth() + ',' + today.getDate() + ')">'
		+ '今天' + ':' + today.getFullYear() + '年' + (today.getMonth() + 1) + '月' + today.getDate() + '日' + '</td></tr></table>';
	document.getElementById("calendardiv").innerHTML = h;
}
function addurl(n) {
	var t1 = document.getElementById("ttitme1").value;
	var t2 = document.getElementById("ttitme2").value;
	var list = document.getElementById("dddd1");
	var v = list.options[list.selectedIndex].text;
	var colon = v.indexOf(":");
	if (colon >= 0) v = v.substring(0, colon);
	window.location.href = "xiandong.htm?XIAN=" + n + "&TT1=" + t1 + "&TT2=" + t2 + "&DD1=" + v;
}
</script>)JS";

// A number key of the township page: missing counts as 0, anything but a whole number fails.
qint64 numberKey(const QString& query, const QString& name)
{
    QString v = GetQueryParam(query, name);
    if (v.isEmpty())
        v = QStringLiteral("0");
    qint64 n = 0;
    if (!parseWhole(v, n))
        throw std::runtime_error("'" + v.toStdString() + "' is not a valid integer value");
    return n;
}

// Cents as the shortest decimal text: 1250 -> "12.5", 300 -> "3", -5 -> "-0.05".
QString centsText(qint64 cents)
{
    const bool negative = cents < 0;
    const quint64 a = negative ? quint64(0) - quint64(cents) : quint64(cents);
    QString s = QString::number(a / 100);
    if (const quint64 frac = a % 100) {
        s += QLatin1Char('.') + QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
        if (s.endsWith(QLatin1Char('0')))
            s.chop(1);
    }
    return negative ? QLatin1Char('-') + s : s;
}

// A stored price as whole cents, so that amounts carry no binary-fraction artefacts.
qint64 centsOf(const QVariant& v)
{
    return v.isNull() ? 0 : qint64(std::llround(v.toDouble() * 100.0));
}

}  // namespace

bool writeTownshipPage(TWebPage& page, const QString& query)
{
    writeLines(page, kCalendarScript);
    writeHead(page, QStringLiteral("按乡统计"));
    writeBodyStart(page, false);
    writeNavigationBar(page, QStringLiteral("按乡统计"));

    const QString first = GetQueryParam(query, QStringLiteral("TT1"));
    const QString last = GetQueryParam(query, QStringLiteral("TT2"));
    const QString input = QStringLiteral("<input type=\"text\" id=\"%1\" name=\"%2\" size=\"20\" "
                                         "onclick=\"fPopCalendar(event,this,this)\" onfocus=\"this.select()\" "
                                         "readonly=\"readonly\" value=\"");
    page.writeln(1, QStringLiteral("<p>开始时间"));
    page.writeln(1, input.arg(QStringLiteral("ttitme1"), QStringLiteral("T1")) +
                        (first.isEmpty() ? QStringLiteral("2012-07-13") : htmlEscape(first)) + QStringLiteral("\" > 到"));
    page.writeln(1, input.arg(QStringLiteral("ttitme2"), QStringLiteral("T2")) +
                        (last.isEmpty() ? QStringLiteral("2012-07-30") : htmlEscape(last)) +
                        QStringLiteral("\" >&nbsp;&nbsp;&nbsp;&nbsp;"));

    page.writeln(1, QStringLiteral("疫苗：<select size=\"1\" name=\"D1\" id=\"dddd1\">"));
    page.writeln(1, QStringLiteral("<option>0:全部疫苗</option>"));
    const qint64 vaccineNo = numberKey(query, QStringLiteral("DD1"));
    // A township key that is no number fails the build after the vaccine list, where it is read.
    bool townKeyOk = true;
    qint64 townshipNo = 0;
    try {
        townshipNo = numberKey(query, QStringLiteral("XIAN"));
    } catch (const std::runtime_error&) {
        townKeyOk = false;
    }

    PageReads reads;
    const ResultSet types = DataModule1->query(
        QStringLiteral("select cname from sanbintype_zi where yimztye = ? order by clindex, ID"), {QStringLiteral("一类疫苗")});
    QString vaccine;  // empty: all vaccines
    if (vaccineNo >= 1 && vaccineNo <= types.rowCount())
        vaccine = text(types.value(int(vaccineNo - 1), 0));
    const bool allVaccines = vaccineNo < 1 || vaccineNo > types.rowCount();
    const ResultSet towns = townKeyOk ? DataModule1->query(QStringLiteral(
                                            "select rucudawei from rikau_n where (ricutype=0 or ricutype=1) and yesnomain=0 "
                                            "group by rucudawei order by min(xainzhenyindex), min(ID)"))
                                      : ResultSet();
    const bool townChosen = townshipNo >= 0 && townshipNo < towns.rowCount();
    const QVariant township = townChosen ? towns.value(int(townshipNo), 0) : QVariant();
    ResultSet rows;
    if (!first.isEmpty() && !last.isEmpty() && townChosen && !township.isNull()) {
        // Each journal row once, with the unit of its own vaccine's batch.
        rows = DataModule1->query(
            QStringLiteral("select n.cname, n.rikaudate, n.su, c.danwei, n.yesnomain, n.rucudawei, n.sofei, "
                           "n.cuwanli, n.bazu, n.ricudanho from rikau_n n left join rikau_ci c on c.ID = "
                           "(select min(ID) from rikau_ci where cname = n.cname and yibinho = n.yibinho) "
                           "where (n.ricutype=0 or n.ricutype=1) and (n.yesnomain=0 or n.yesnomain=2) "
                           "and strftime('%Y-%m-%d', n.rikaudate) between ? and ? and n.rucudawei = ? "
                           "and (? or n.cname = ?) order by n.yindex, n.ID"),
            {first, last, township, allVaccines ? 1 : 0, vaccine});
    }
    reads.done();

    for (int r = 0; r < types.rowCount(); ++r) {
        const QString n = QString::number(r + 1);
        const QString name = text(types.value(r, 0));
        page.writeln(1, (r + 1 == vaccineNo ? QStringLiteral("<option selected>") : QStringLiteral("<option>")) + n +
                            QStringLiteral(":") + htmlEscape(name) + QStringLiteral("</option>"));
    }
    // Browsers drop a table opened inside an unclosed list, townships and rows with it.
    page.writeln(1, QStringLiteral("</select>"));

    page.writeln(QStringLiteral("  <table border=\"1\" width=\"1024\" id=\"table3\" cellspacing=\"0\" bordercolor=\"#FFCCCC\" "
                                "style=\"border-collapse: collapse\" cellpadding=\"0\">"));
    page.writeln(1, QStringLiteral("<tr>"));
    page.writeln(2, QStringLiteral("<td width=\"172\">乡镇</td>"));
    page.writeln(2, QStringLiteral("<td>领苗情况</td>"));
    page.writeln(1, QStringLiteral("</tr>"));
    page.writeln(1, QStringLiteral("<tr>"));
    page.writeln(2, QStringLiteral("<td width=\"172\" valign=\"top\">"));
    page.writeln(2, QStringLiteral("<table border=\"0\" width=\"100%\" id=\"table4\">"));
    if (!townKeyOk)
        numberKey(query, QStringLiteral("XIAN"));  // throws
    for (int r = 0; r < towns.rowCount(); ++r) {
        page.writeln(3, QStringLiteral("<tr>"));
        page.writeln(4, QStringLiteral("<td><a href=\"javascript:addurl('%1');\" id=\"myurl\">").arg(r) +
                            html(towns.value(r, 0)) + QStringLiteral("</a></td>"));
        page.writeln(3, QStringLiteral("</tr>"));
    }
    page.writeln(2, QStringLiteral("</table>"));
    page.writeln(2, QStringLiteral("</td>"));

    page.writeln(2, QStringLiteral("<td valign=\"top\">"));
    page.writeln(2, QStringLiteral("<table border=\"1\" width=\"100%\" id=\"table5\" cellspacing=\"0\" bordercolor=\"#99CCFF\" "
                                   "style=\"border-collapse: collapse\" cellpadding=\"0\">"));
    static const char* const header[] = {"疫苗名称|148", "领苗时间", "领苗数量|59", "是否收费|56", "领苗单位|148",
                                         "单价|50",      "金额|50",  "领苗人|59",   "备注|74",     "出库单号|88"};
    writeHeaderRow(page, QStringLiteral("<tr>"), header, int(std::size(header)));

    {
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QVariantList& v = rows.row(r);
            const qint64 su = v.at(2).toLongLong();
            const qint64 price = centsOf(v.at(6));
            const QString unit = text(v.at(3));
            page.writeln(3, QStringLiteral("<tr>"));
            writeCells(page, QStringLiteral("<td>"),
                       {html(v.at(0)),
                        htmlEscape(dateText(v.at(1), QStringLiteral("yyyy-MM-dd"))),
                        QString::number(su) + (unit == QLatin1String("-") ? QString() : htmlEscape(unit)),
                        v.at(4).toLongLong() == 0 ? QStringLiteral("一类苗") : QStringLiteral("收费苗"),
                        html(v.at(5)),
                        centsText(price),
                        centsText(su * price),
                        html(v.at(7)),
                        html(v.at(8)),
                        html(v.at(9))});
            page.writeln(3, QStringLiteral("</tr>"));
        }
    }
    page.writeln(2, QStringLiteral("</table>"));
    page.writeln(2, QStringLiteral("</td>"));
    page.writeln(1, QStringLiteral("</tr>"));
    page.writeln(QStringLiteral("</table>"));
    page.writeln(QStringLiteral("  </body>"));
    page.writeln(QStringLiteral("</html>"));
    return true;
}

}  // namespace fweb
