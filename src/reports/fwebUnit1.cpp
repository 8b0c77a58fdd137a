#include "reports/fwebUnit1.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <climits>
#include <list>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "db/dataModuleUnit1.h"
#include "db/displayTexts.h"
#include "db/myinifiles.h"
#include "db/textcodec.h"
#include "platform/clock.h"

namespace fweb {

namespace {

const QString kIdeographicSpace = QStringLiteral("\u3000");

// Code page 936 of the text, one "?" for every character it cannot hold (a surrogate pair is
// one character).
QByteArray toPageCode(const QString& text)
{
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); }))
        return textcodec::toCodePage936(text);
    QString t;
    t.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        t += c.isSurrogate() ? QChar(u'?') : c;
    }
    return textcodec::toCodePage936(t);
}

QString htmlEscape(const QString& s)
{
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

// The answer of a page: reused while nothing has changed, else built under the data module's lock,
// from the writer's first statement until its file (for a page that keeps one) is in place.
// False when the writer wrote nothing.
bool answerPage(Writer writer, const QString& name, const QByteArray& rawQuery, const QString& keepAs,
                QByteArray& bytes)
{
    if (!DataModule1)
        throw std::runtime_error("no data module");
    const QByteArray nameBytes = name.toUtf8();
    const QByteArray key = QByteArray::number(nameBytes.size()) + ':' + nameBytes + rawQuery;
    const auto reuse = [&](const PageCache::Generation& gen) {
        PageCache::Answer hit;
        if (!pageCache().find(key, gen, hit))
            return false;
        if (!keepAs.isEmpty())
            pageFiles().ensure(keepAs, hit.bytes, hit.serial);
        bytes = hit.bytes;
        return true;
    };
    if (reuse(currentGeneration()))
        return true;

    std::lock_guard<std::recursive_mutex> hold(DataModule1->lock());
    // Changes happen only under the lock: this generation holds for the whole build.
    const PageCache::Generation gen = currentGeneration();
    if (reuse(gen))  // built by another request while this one waited
        return true;
    const quint64 serial = ++lastSerial;
    TWebPage page;
    bool written = false;
    try {
        written = writer(page, textcodec::fromCodePage936(rawQuery));
    } catch (...) {
        // What was written so far stays, as the page's file would.
        if (!keepAs.isEmpty())
            pageFiles().save(keepAs, page.bytes(), 0);
        throw;
    }
    if (!written)
        return false;
    bytes = page.bytes();
    if (!keepAs.isEmpty())
        pageFiles().save(keepAs, bytes, serial);
    if (currentGeneration() == gen)
        pageCache().store(key, gen, {bytes, serial});
    return true;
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
    for (int i = 0; i < tabs; ++i)
        text_ += QLatin1Char('\t');
    text_ += line;
    text_ += QLatin1String("\r\n");
}

QByteArray TWebPage::bytes() const
{
    return toPageCode(text_);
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

void writeCategoryMenu(TWebPage& page)
{
    const ResultSet cats = DataModule1->query(QStringLiteral("select * from sanbintype order by clindex, ID"));
    for (int r = 0; r < cats.rowCount(); ++r) {
        const QString category = text(cats.value(r, QStringLiteral("yimztye")));
        page.writeln(3, QStringLiteral("<tr>"));
        page.writeln(4, QStringLiteral("<td colspan=\"2\">") + htmlEscape(category) + QStringLiteral("</td>"));
        page.writeln(3, QStringLiteral("</tr>"));
        writeVaccineLinks(page, category);
    }
}

void writeVaccineLinks(TWebPage& page, const QString& category)
{
    const ResultSet types = DataModule1->query(
        QStringLiteral("select ID, cname from sanbintype_zi where yimztye = ? order by clindex, ID"), {category});
    for (int r = 0; r < types.rowCount(); ++r) {
        page.writeln(3, QStringLiteral("<tr>"));
        page.writeln(4, QStringLiteral("<td width=\"17%\"></td>"));
        page.writeln(4, QStringLiteral("<td width=\"83%\"><a href=\"yaomo.htm?yimioname=") +
                            html(types.value(r, 0)) + QStringLiteral("\">") + html(types.value(r, 1)) +
                            QStringLiteral("</a></td>"));
        page.writeln(3, QStringLiteral("</tr>"));
    }
}

// ---- start page ------------------------------------------------------------------------

bool writeLedgerPage(TWebPage& page, const QString& /*query*/)
{
    static const char* const header[] = {
        "领苗日期|5%", "疫苗属性|5%", "生产企业|5%", "疫苗剂型|5%", "规格|3%", "疫苗批号", "失效期|5%",
        "批准文号",    "批签发|4%",   "进出库类型|6%", "进库数量", "出库数量|5%", "去向来源单位", "剩余库存|5%",
        "进库累计|5%", "出库累计",    "领取人|4%",   "经手人",    "备注|3%"};
    try {
        writePageTop(page, QStringLiteral("流水帐"), true);
        writeCategoryMenu(page);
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
    } catch (...) {
        writePageEnd(page);
        throw;
    }
    writePageEnd(page);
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

QString cellColour(int type)
{
    switch (type) {
    case 0: return QStringLiteral("<td bgcolor=\"#FF0000\">");
    case 1: return QStringLiteral("<td bgcolor=\"#FFc000\">");
    case 2: return QStringLiteral("<td bgcolor=\"#FFCCFF\">");
    default: return QStringLiteral("<td>");
    }
}

// A missing value has no word (the display texts read it as 0).
QString wordOf(QString (*word)(const QVariant&), const QVariant& v)
{
    return v.isNull() ? QString() : word(v);
}

void writeLedgerBody(TWebPage& page, const QString& key)
{
    writePageTop(page, QStringLiteral("疫苗领取流水帐"), false);
    writeCategoryMenu(page);
    writeMenuEnd(page);

    qint64 id = 0;
    if (!parseWhole(key, id))
        return;
    const ResultSet type = DataModule1->query(QStringLiteral("select cname from sanbintype_zi where ID = ?"), {id});
    const QString name = text(type.field(QStringLiteral("cname")));
    if (name.isEmpty())
        return;
    int rest = 0;
    DataModule1->getoldnian(name, rest);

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

    // Every journal row once, with the batch master row of its own vaccine and batch when there is one.
    const ResultSet rows = DataModule1->query(
        QStringLiteral("select n.rikaudate, n.ricutype, n.yesnomain, n.ridanwei, c.yiji, c.weigei, n.yibinho, "
                       "n.jisixio, c.biweiho, c.bijianfa, n.su, n.rucudawei, n.cuwanli, n.wanli, n.bazu "
                       "from rikau_n n left join rikau_ci c on c.ID = "
                       "(select min(ID) from rikau_ci where cname = n.cname and yibinho = n.yibinho) "
                       "where n.cname = ? and strftime('%Y', n.rikaudate) = ? "
                       "order by n.rikaudate, n.ID"),
        {name, yearText(sysclock::today().year())});
    Running run;
    run.balance = rest;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QVariantList& v = rows.row(r);
        const int t = v.at(1).isNull() ? -1 : v.at(1).toInt();
        const qint64 su = v.at(10).toLongLong();
        const bool incoming = t == 0 || t == 1 || t == 2;
        page.writeln(3, (r % 2 == 0) ? QStringLiteral("<tr>") : QStringLiteral("<tr bgcolor=\"#CCFFFF\">"));
        run.add(t, su);
        QString maker = text(v.at(3));
        if (maker.size() > 4)
            maker.truncate(4);
        writeCells(page, cellColour(t),
                   {htmlEscape(dateText(v.at(0), QStringLiteral("MM-dd"))) + kIdeographicSpace,
                    QString::number(v.at(2).toLongLong()),
                    htmlEscape(maker),
                    wordOf(displayTexts::yijiText, v.at(4)),
                    html(v.at(5)),
                    html(v.at(6)),
                    htmlEscape(dateText(v.at(7), QStringLiteral("yyyy-MM-dd"))),
                    html(v.at(8)),
                    html(v.at(9)),
                    wordOf(displayTexts::ricutypeText, v.at(1)),
                    incoming ? QString::number(su) : QStringLiteral("0"),
                    incoming ? QStringLiteral("0") : QString::number(su),
                    v.at(11).isNull() ? QStringLiteral(" ") : html(v.at(11)),
                    QString::number(run.balance),
                    QString::number(run.in),
                    QString::number(run.out),
                    html(v.at(12)),
                    html(v.at(13)),
                    html(v.at(14))});
        page.writeln(3, QStringLiteral("</tr>"));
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
    try {
        writeLedgerBody(page, GetQueryParam(query, QStringLiteral("yimioname")));
    } catch (...) {
        writePageEnd(page);
        throw;
    }
    writePageEnd(page);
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

    const ResultSet stock = DataModule1->query(
        freeClass ? QStringLiteral("select *,max(lancusu) from outkau where yesnomain=0  group by cname  order by sanyu")
             : QStringLiteral("select *,max(lancusu) from outkau where yesnomain=1  group by cname  order by sanyu"));
    for (int r = 0; r < stock.rowCount(); ++r) {
        const QString name = text(stock.value(r, QStringLiteral("cname")));
        const qint64 sanyu = stock.value(r, QStringLiteral("sanyu")).toLongLong();
        const ResultSet type = DataModule1->query(
            QStringLiteral("select baoyin from sanbintype_zi where cname = ? order by ID limit 1"), {name});
        const qint64 reminder = type.isEmpty() ? 100 : type.field(QStringLiteral("baoyin")).toLongLong();
        if (sanyu >= reminder)
            continue;
        page.writeln(3, QStringLiteral("<tr>"));
        writeCells(page, QStringLiteral("<td width=\"5%\">"),
                   {htmlEscape(name), QString::number(reminder), QString::number(sanyu)});
        page.writeln(3, QStringLiteral("</tr>"));
    }
    writeLayoutEnd(page);
    writePageEnd(page);
    return true;
}

// ---- pages still to come ---------------------------------------------------------------

bool writeMonthlyReportPage(TWebPage& /*page*/, const QString& /*query*/)
{
    return false;
}

bool writeTownshipPage(TWebPage& /*page*/, const QString& /*query*/)
{
    return false;
}

}  // namespace fweb
