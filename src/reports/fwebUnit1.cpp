/*
 * Answers the web server's page requests and writes the HTML frame the pages share.
 * server1AnswerReady answers from the cache or returns false; server1CommandGet does the full
 * work. Both reduce the path to an upper-cased file name, for which pageFor picks a writer or a
 * plain file. answerPage reuses a cached answer, waits for the same page being built, or builds
 * it. Writers fill a TWebPage, which keeps code page 936 bytes in memory and moves them to a
 * temporary file as they grow. Caching rests on a generation number that tells whether the data
 * has changed since the reads.
 */
#include "reports/fwebUnit1.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "db/dataModuleUnit1.h"
#include "db/myinifiles.h"
#include "platform/atomicfile.h"
#include "platform/textcodec.h"
#include "reports/webPageCache.h"
#include "reports/webPageKit.h"
#include "reports/webPages.h"

namespace fweb {

// ---- text helpers ----------------------------------------------------------------------

bool needsEscape(QStringView s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == '<' || u == '>' || u == '&' || u == '"';
    });
}

QString htmlEscape(const QString& s)
{
    // Text without markup characters is returned as it is, without building a second string.
    if (!needsEscape(s))
        return s;
    QString out;
    out.reserve(s.size());
    // One pass over the source, so the "&" of a reference just added is not escaped again. Quotes
    // are replaced too, which lets the result stand inside a quoted attribute.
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
    // Refuses an empty text, a bare sign and anything over 19 characters, the sign included.
    if (i >= s.size() || s.size() > 19)
        return false;
    // toLongLong alone would also accept white space around the number.
    for (qsizetype k = i; k < s.size(); ++k)
        if (s.at(k) < QLatin1Char('0') || s.at(k) > QLatin1Char('9'))
            return false;
    // Nineteen digits can still be too large: 9999999999999999999 passes the digit test and fails
    // here.
    bool ok = false;
    out = s.toLongLong(&ok);
    return ok;
}

QString yearText(int year)
{
    // Pads to four digits, so 987 becomes "0987".
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

void writeCells(TWebPage& page, const QString& cellStart, const QStringList& values)
{
    // The values are written as they come, so the caller escapes them beforehand.
    for (const QString& v : values)
        page.writeln(4, cellStart + v + QStringLiteral("</td>"));
}

// A row of header cells given as "name" or "name|width".
void writeHeaderRow(TWebPage& page, const QString& rowStart, const char* const* cells, int count)
{
    page.writeln(3, rowStart);
    for (int i = 0; i < count; ++i) {
        const QString c = QString::fromUtf8(cells[i]);
        // Splits at the first bar: "ID|80" becomes a cell of width 80 holding ID. The name is not
        // escaped.
        const qsizetype bar = c.indexOf(QLatin1Char('|'));
        if (bar < 0)
            page.writeln(4, QStringLiteral("<td>") + c + QStringLiteral("</td>"));
        else
            page.writeln(4, QStringLiteral("<td width=\"") + c.mid(bar + 1) + QStringLiteral("\">") + c.left(bar) +
                                QStringLiteral("</td>"));
    }
    page.writeln(3, QStringLiteral("</tr>"));
}

// ---- web-root files -------------------------------------------------------------------

namespace {

bool writeAll(int fd, const char* p, qint64 n)
{
    // write may take fewer bytes than offered, so the loop goes on with the rest.
    while (n > 0) {
        const ssize_t k = ::write(fd, p, size_t(n));
        // A signal that interrupts the call before anything is written is no failure; the same
        // piece is tried again.
        if (k < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure as well, otherwise the loop might never end.
        if (k <= 0)
            return false;
        p += k;
        n -= k;
    }
    return true;
}

}  // namespace

namespace {

// Writes the page beside its final name through write(fd, ...) and renames it into place, so that a
// page being read or sent is never one half written.
template <class Write>
void writeInWebRoot(const QString& name, Write&& write)
{
    const QByteArray target = QFile::encodeName(webRoot() + name);
    // The temporary file lies in the same folder because rename replaces a file in one step only
    // within one file system.
    QByteArray temp = QFile::encodeName(webRoot() + QLatin1Char('.') + name + QLatin1String(atomicfile::kTempMarker) +
                                        QStringLiteral("XXXXXX"));
    // mkostemp turns the X's into a unique name, so two requests writing the same page do not
    // share a file. O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot create the page file " + target.toStdString());
    // mkostemp creates the file readable by its owner alone; 0644 lets other accounts read the
    // page.
    bool ok = ::fchmod(fd, 0644) == 0 && write(fd);
    // close stands first in the expression so that it runs even after a failed write, and its own
    // error counts too.
    ok = (::close(fd) == 0) && ok;
    // On any failure the temporary file is removed and the page under the final name stays as it
    // was.
    if (!ok || ::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        throw std::runtime_error("cannot write the page file " + target.toStdString());
    }
}

}  // namespace

void saveInWebRoot(const QString& name, const QByteArray& bytes)
{
    writeInWebRoot(name, [&](int fd) { return writeAll(fd, bytes.constData(), bytes.size()); });
}

void copyInWebRoot(const QString& name, int from, qint64 size)
{
    writeInWebRoot(name, [&](int fd) {
        char buf[1 << 16];
        // pread takes its own offset and leaves the position of the source descriptor alone, so
        // others may read from it at the same time.
        for (qint64 at = 0; at < size;) {
            // Copies at most 64 KiB at a time: 100000 bytes go as 65536 and 34464.
            const ssize_t n = ::pread(from, buf, size_t(std::min<qint64>(sizeof buf, size - at)), at);
            // Reaching the end of the source before size bytes is a failure, so a shortened copy
            // is not renamed into place.
            if (n <= 0 || !writeAll(fd, buf, n))
                return false;
            at += n;
        }
        return true;
    });
}

namespace {

// The request path as text: UTF-8 as browsers send it, else the page's code page.
QString decodeDocument(const QByteArray& path)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString s = utf8(path);
    // One invalid UTF-8 sequence makes the whole path be read again as code page 936; the two are
    // not mixed.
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
    // The name is later appended to webRoot(), so separators, colons and the two dot names are
    // refused to keep it within that folder.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

using Writer = bool (*)(TWebPage&, const QString&);

// A page writer with the keys of the query it reads: the cache and the shared builds go by these
// keys' values only.
struct Page {
    Writer writer = nullptr;
    // Starts the cache key, so two writers must not share an id.
    const char* id = "";
    // An initializer_list does not own its elements. The copies pageFor returns stay valid because
    // its table is static.
    std::initializer_list<const char*> keys;
};

// The dispatch table: the first row whose text the upper-cased name holds. A null writer serves
// the web root's file as it lies.
Page pageFor(const QString& name)
{
    static const Page start{writeLedgerPage, "start", {}};
    static const struct {
        const char* text;
        Page page;
    } rows[] = {
        {"YIAOYAOSUI_", start},
        {"YIAOYO_XIAN", {}},
        {"SANYU.HTM", {writeStockReminderPage, "sanyu", {"yimioname"}}},
        {"YAOMO.HTM", {writeVaccineLedgerPage, "yaomo", {"yimioname"}}},
        {"YIMIOREIBO.HTM", {writeMonthlyReportPage, "yimioreibo", {"yimioname"}}},
        {"XIANDONG.HTM", {writeTownshipPage, "xiandong", {"TT1", "TT2", "DD1", "XIAN"}}},
    };
    // The text may stand anywhere in the name, so "OLDSANYU.HTML" also gets the "SANYU.HTM" row.
    // Order matters where a name could match two rows.
    for (const auto& r : rows)
        if (name.contains(QLatin1String(r.text)))
            return r.page;
    // A name no row matches gets the start page unless it is a JPG or GIF picture: "FAVICON.ICO"
    // gets the start page, "AA.JPG" the file.
    if (!name.contains(QLatin1String(".JPG")) && !name.contains(QLatin1String(".GIF")))
        return start;
    return {};
}

// The cache key of a page: its writer and the values of the keys it reads.
QByteArray pageKey(const Page& page, const QString& query)
{
    QByteArray key = page.id;
    for (const char* k : page.keys) {
        const QByteArray v = GetQueryParam(query, QLatin1String(k)).toUtf8();
        // The length goes before each value, as in "sanyu", a line break and "1:7" for a yimioname
        // of 7, so a value with a line break in it cannot pass for two values. Parameters the page
        // does not read stay out and do not split the cache.
        key += '\n' + QByteArray::number(v.size()) + ':' + v;
    }
    return key;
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

// The name of the web root's file that matches without regard to case (an exact match first).
QString findInWebRoot(const QString& name)
{
    const QStringList entries = QDir(webRoot()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // Names arrive here upper-cased, so "AA.JPG" normally finds a file called "aa.JPG" through the
    // loop below.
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
    // The document text comes from the request and is escaped before it goes into the answer.
    res.body = textcodec::toCodePage936(QStringLiteral("The requested URL ") + htmlEscape(document) +
                          QStringLiteral(" was not found on this server."));
}

// The answer of a page: reused while nothing has changed, else built; the writer holds the data
// module's lock only while it reads its rows. False when the writer wrote nothing. A page file is
// replaced only by a whole page: a build that fails leaves it as it was.
bool answerPage(const Page& p, const QByteArray& rawQuery, const QString& keepAs, PageAnswer& answer)
{
    if (!DataModule1)
        throw std::runtime_error("no data module");
    const QString query = textcodec::fromCodePage936(rawQuery);
    const QByteArray key = pageKey(p, query);
    // Taken before the lookup, so that the cache and the shared builds are asked about the same
    // state of the data.
    const PageCache::Generation asked = currentGeneration();
    if (pageCache().find(key, asked, answer)) {
        // A cached answer does not prove that the file is in place under this name, so ensure is
        // called on a hit too.
        if (!keepAs.isEmpty())
            pageFiles().ensure(keepAs, answer);
        return true;
    }
    bool builder = false;
    // The first request for a key becomes the builder, and later ones receive its flight to wait
    // on. Without a flight the request builds unshared.
    const auto flight = buildsInFlight().join(key, asked, builder);
    if (flight && !builder) {
        if (buildsInFlight().wait(flight, answer)) {
            if (!keepAs.isEmpty())
                pageFiles().ensure(keepAs, answer);
            return true;
        }
        // The shared build failed: this request builds and fails on its own.
    }

    // Goes with both the answer and its file; server1AnswerReady later uses it to ask whether the
    // file on disk belongs to the cached answer.
    const quint64 serial = nextSerial();
    PageCache::Generation gen = asked;  // the writer's reads set the generation they saw
    // Registers the address of a local variable, so it must be withdrawn on every way out, by
    // exception as well.
    watchReadGeneration(&gen);
    TWebPage page(webRoot());
    bool written = false;
    try {
        written = p.writer(page, query);
        answer = PageAnswer();
        answer.serial = serial;
        if (page.inFile()) {
            const TWebPage::File f = page.takeFile();
            // The answer takes over the descriptor, which takeFile has released from the page.
            answer.file = std::make_shared<httpserver::BodyFile>(f.fd, f.size);
            // The temporary file is either moved to its final name or unlinked. An unlinked file
            // can still be read through the open descriptor, so the answer can be sent in both
            // cases.
            if (written && !keepAs.isEmpty())
                pageFiles().place(keepAs, f.path, serial);
            else
                ::unlink(f.path.constData());
        } else {
            answer.bytes = page.bytes();
            page.clear();
            if (written && !keepAs.isEmpty())
                pageFiles().ensure(keepAs, answer);
        }
    } catch (...) {
        watchReadGeneration(nullptr);
        // The flight must be finished on failure too, or the requests waiting on it would not
        // learn that they have to build for themselves.
        if (flight && builder)
            buildsInFlight().finish(key, flight, false, {});
        throw;
    }
    watchReadGeneration(nullptr);
    // A build that wrote nothing is reported as failed, and each waiting request then builds on
    // its own.
    if (flight && builder)
        buildsInFlight().finish(key, flight, written, answer);
    if (!written)
        return false;
    // Kept only if the data is still at the generation the reads saw; an answer overtaken by a
    // change is sent once but not cached.
    if (currentGeneration() == gen)
        pageCache().store(key, gen, answer);
    return true;
}

// The answer to a parameter the page cannot use: 400 with a line that says which.
void answerBadParameter(httpserver::Response& res, const BadParameter& e)
{
    // Key and value are escaped in the body, as the value is whatever the request contained.
    res.status = 400;
    res.body = textcodec::toCodePage936(
        QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                       "<title>参数错误</title></head>\r\n<body>参数 ") +
        htmlEscape(e.key()) + QStringLiteral(" 的值“") + htmlEscape(e.value()) +
        QStringLiteral("”不正确，请从页面上的链接进入。</body></html>\r\n"));
}

}  // namespace

// ---- the page --------------------------------------------------------------------------

namespace {

// Copies without a bounds check and returns the position after the text. The caller has asked
// room() for enough space for the whole line.
char* put(char* p, std::string_view s)
{
    // An empty view may have no data at all.
    if (!s.empty())
        std::memcpy(p, s.data(), s.size());
    return p + s.size();
}

char* putTabs(char* p, int tabs)
{
    std::memset(p, '\t', size_t(tabs));
    return p + tabs;
}

}  // namespace

TWebPage::~TWebPage()
{
    // A page given up before takeFile, for instance when its writer throws, leaves no temporary
    // file behind.
    dropFile();
}

// The source is left with fd_ at -1, so its destructor neither closes nor deletes the file that
// now belongs to this page.
TWebPage::TWebPage(TWebPage&& o) noexcept
    : bytes_(std::move(o.bytes_)), size_(std::exchange(o.size_, 0)), spillFolder_(std::move(o.spillFolder_)),
      fd_(std::exchange(o.fd_, -1)), tempPath_(std::move(o.tempPath_)), inFile_(std::exchange(o.inFile_, 0))
{
}

TWebPage& TWebPage::operator=(TWebPage&& o) noexcept
{
    // Without this test a self-move would delete the page's own file in dropFile.
    if (this != &o) {
        dropFile();
        bytes_ = std::move(o.bytes_);
        size_ = std::exchange(o.size_, 0);
        spillFolder_ = std::move(o.spillFolder_);
        fd_ = std::exchange(o.fd_, -1);
        tempPath_ = std::move(o.tempPath_);
        inFile_ = std::exchange(o.inFile_, 0);
    }
    return *this;
}

void TWebPage::dropFile()
{
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(tempPath_.constData());
        fd_ = -1;
    }
    tempPath_.clear();
    inFile_ = 0;
}

void TWebPage::clear()
{
    dropFile();
    bytes_ = QByteArray();
    size_ = 0;
}

void TWebPage::reserve(qsizetype bytes)
{
    // A page that can spill never needs much more than kInMemory, so a larger request is cut down
    // to that plus 64 KiB.
    bytes_.reserve(spillFolder_.isEmpty() ? bytes : std::min(bytes, kInMemory + 64 * 1024));
}

char* TWebPage::room(qsizetype most)
{
    // bytes_.size() is the space at hand and size_ the part written. Growth at least doubles: with
    // 1000 bytes at hand, 990 written and 50 wanted, the buffer becomes 2000, which keeps the
    // copying small over many lines.
    if (bytes_.size() < size_ + most)
        bytes_.resize(std::max(size_ + most, 2 * bytes_.size()));
    // Valid until the next call of room(), since a resize may move the buffer.
    return bytes_.data() + size_;
}

void TWebPage::wrote(const char* end)
{
    // end must point into the buffer that the preceding room() returned; the new length is worked
    // out from it.
    size_ = end - bytes_.constData();
    // Tested after each line, so what is in memory may pass kInMemory by one line. Without a spill
    // folder the page stays in memory whatever its size.
    if (size_ >= kInMemory && !spillFolder_.isEmpty())
        spill();
}

// Moves what is in memory to the page's file, made at the first time.
void TWebPage::spill()
{
    // Later spills append to the same open file.
    if (fd_ < 0) {
        QByteArray temp = QFile::encodeName(spillFolder_ + QStringLiteral(".page") + QLatin1String(atomicfile::kTempMarker) +
                                            QStringLiteral("XXXXXX"));
        fd_ = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd_ < 0)
            throw std::runtime_error("cannot create a page file in " + spillFolder_.toStdString());
        tempPath_ = temp;
        ::fchmod(fd_, 0644);
    }
    if (!writeAll(fd_, bytes_.constData(), size_))
        throw std::runtime_error("cannot write the page file " + tempPath_.toStdString());
    // The buffer keeps its space and only the count goes to zero, so the next lines reuse it.
    inFile_ += size_;
    size_ = 0;
}

TWebPage::File TWebPage::takeFile()
{
    // Writes out the remainder first, so the file holds the whole page. The page must already be
    // in a file or have bytes left to write.
    if (size_ > 0)
        spill();
    bytes_ = QByteArray();
    File f{fd_, inFile_, tempPath_};
    // The writes left the position at the end of the file.
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        throw std::runtime_error("cannot read the page file " + tempPath_.toStdString());
    // Given up only after the seek has worked; if it throws, the page still owns the file and
    // removes it.
    fd_ = -1;
    tempPath_.clear();
    inFile_ = 0;
    return f;
}

const QByteArray& TWebPage::bytes() const
{
    if (fd_ >= 0) {
        // Benchmarks and tests look at a page in a file this way.
        readBack_ = QByteArray(inFile_ + size_, Qt::Uninitialized);
        if (::pread(fd_, readBack_.data(), size_t(inFile_), 0) != ssize_t(inFile_))
            throw std::runtime_error("cannot read the page file " + tempPath_.toStdString());
        // The file holds the earlier part of the page, so what is still in memory goes behind it.
        if (size_ > 0)
            std::memcpy(readBack_.data() + inFile_, bytes_.constData(), size_t(size_));
        return readBack_;
    }
    // Cuts off the unused space, so the result has exactly the written length. The reference holds
    // until the page is next changed.
    if (bytes_.size() != size_)
        bytes_.resize(size_);
    return bytes_;
}

void TWebPage::writeln(int tabs, const QString& line)
{
    writeParts(tabs, {}, line, {});
}

void TWebPage::writeParts(int tabs, std::string_view open, QStringView text, std::string_view close)
{
    // Reserves two bytes for each UTF-16 unit, the most code page 936 needs, and two for the line
    // end. With 3 tabs, 4 and 5 bytes of markup and 5 characters that makes 3 + 4 + 10 + 5 + 2 =
    // 24.
    char* p = room(tabs + qsizetype(open.size()) + 2 * text.size() + qsizetype(close.size()) + 2);
    p = put(putTabs(p, tabs), open);
    p = put(textcodec::writeCodePage936(p, text), close);
    wrote(put(p, "\r\n"));
}

void TWebPage::writeParts(int tabs, std::string_view open, std::string_view ascii, std::string_view close)
{
    // These bytes are copied without conversion, so one byte each is enough, and the text must be
    // plain ASCII.
    char* p = room(tabs + qsizetype(open.size() + ascii.size() + close.size()) + 2);
    p = put(put(put(putTabs(p, tabs), open), ascii), close);
    wrote(put(p, "\r\n"));
}

void TWebPage::writeAscii(int tabs, std::string_view line)
{
    char* p = room(tabs + qsizetype(line.size()) + 2);
    wrote(put(put(putTabs(p, tabs), line), "\r\n"));
}

QString webRoot()
{
    // Ends in a slash, so callers append a bare file name.
    return ProgramDir + QStringLiteral("qmROOT/");
}

// ---- the handler -----------------------------------------------------------------------

namespace {

// The upper-cased name of the request's file in the web root (empty when it is no plain file name).
QString requestName(const QString& document)
{
    // "/" becomes INDEX.HTM, the name under which the start page keeps its file.
    QString name = document == QLatin1String("/") ? QStringLiteral("index.htm") : document;
    name = upperAscii(name);
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    // Cuts up to the first slash: "/yaomo.htm" gives YAOMO.HTM, while "/a/b.htm" gives A/B.HTM,
    // which isPlainName refuses.
    if (slash >= 0)
        name = name.mid(slash + 1);
    return isPlainName(name) ? name : QString();
}

void answerWith(httpserver::Response& response, const PageAnswer& answer)
{
    response.status = 200;
    response.body = answer.bytes;
    response.file = answer.file;
}

}  // namespace

bool server1AnswerReady(const httpserver::Request& request, httpserver::Response& response)
{
    response.charSet = "gb2312";
    response.contentType = "text/html;Charset=gb2312";
    const QString document = decodeDocument(request.path);
    const QString name = requestName(document);
    if (name.isEmpty()) {
        answerNotFound(response, document);
        return true;
    }
    const Page page = pageFor(name);
    // Plain files, and requests that arrive before the data module exists, are left to
    // server1CommandGet.
    if (!page.writer || !DataModule1)
        return false;
    PageAnswer answer;
    if (!pageCache().find(pageKey(page, textcodec::fromCodePage936(request.rawQuery)), currentGeneration(), answer, false))
        return false;
    // Rewriting the page file is the handler's work.
    if (keepsFile(name) && !pageFiles().holds(name, answer.serial))
        return false;
    // Counted after both tests have passed, because a request handed on is looked up again in
    // answerPage.
    pageCache().countHit();
    answerWith(response, answer);
    return true;
}

void server1CommandGet(const httpserver::Request& request, httpserver::Response& response)
{
    response.charSet = "gb2312";
    response.contentType = "text/html;Charset=gb2312";
    const QString document = decodeDocument(request.path);
    const QString name = requestName(document);
    if (name.isEmpty())
        return answerNotFound(response, document);

    if (const Page page = pageFor(name); page.writer) {
        PageAnswer answer;
        try {
            // An empty keepAs tells answerPage to leave no file in the web root.
            if (!answerPage(page, request.rawQuery, keepsFile(name) ? name : QString(), answer))
                return answerNotFound(response, document);
        } catch (const BadParameter& e) {
            // Only a bad parameter is turned into a page here; other exceptions go on to the
            // caller.
            return answerBadParameter(response, e);
        }
        answerWith(response, answer);
        return;
    }
    const QString actual = findInWebRoot(name);
    QFile f(webRoot() + actual);
    // Without a match the path would be the folder itself, so the name is tested before the file
    // is opened.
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
    // title goes in unescaped, so the caller passes text that is ready for markup.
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
    // This cell stays open; the next line adds the last link and closes it.
    page.writeln(4, QStringLiteral("<td><a href=\"index.htm\">流水帐</a>  <a href=\"yimioreibo.htm?yimioname=1\">月报表</a>  "
                                   "<a href=\"sanyu.htm?yimioname=1\">疫苗剩余</a>"));
    page.writeln(4, QStringLiteral("<a href=\"xiandong.htm?yimioname=1\">按乡统计</a></td>"));
    page.writeln(4, QStringLiteral("<td width=\"198\">") + kIdeographicSpace + QStringLiteral("</td>"));
    page.writeln(3, QStringLiteral("</tr>"));
    page.writeln(2, QStringLiteral("</table>"));
}

void writeLayoutStart(TWebPage& page, bool twoBlanks)
{
    // The two forms differ by one space before bordercolor, which browsers ignore.
    page.writeln(0, twoBlanks ? QStringLiteral("<table border=\"1\" width=\"1280\" id=\"table1\"  bordercolor=\"#CCFFFF\">")
                              : QStringLiteral("<table border=\"1\" width=\"1280\" id=\"table1\" bordercolor=\"#CCFFFF\">"));
    page.writeln(1, QStringLiteral("<tr>"));
    page.writeln(2, QStringLiteral("<td colspan=\"2\">"));
    page.writeln(2, QStringLiteral("</td>"));
    page.writeln(1, QStringLiteral("</tr>"));
    page.writeln(1, QStringLiteral("<tr>"));
    // Leaves the row, this cell and the menu table open. writeMenuEnd closes the last two,
    // writeContentCellStart and writeContentTableStart open the right-hand side, and
    // writeLayoutEnd closes the rest, so the calls must come in that order.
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
    // Closes, from the inside out, the content table, its cell, the row and the layout table.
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

// ---- category menu -------------------------------------------------------------------

namespace {

ResultSet readVaccineLinks(const QString& category)
{
    // ID settles the order of types with an equal clindex. The columns are read by position when
    // the links are written, so ID must stay before cname.
    return DataModule1->query(
        QStringLiteral("select ID, cname from sanbintype_zi where yimztye = ? order by clindex, ID"), {category});
}

void writeVaccineLinks(TWebPage& page, const ResultSet& types)
{
    for (int r = 0; r < types.rowCount(); ++r) {
        page.writeln(3, QStringLiteral("<tr>"));
        page.writeln(4, QStringLiteral("<td width=\"17%\"></td>"));
        // The link carries the type's ID as yimioname, and the name is what the reader sees.
        page.writeln(4, QStringLiteral("<td width=\"83%\"><a href=\"yaomo.htm?yimioname=") +
                            html(types.value(r, 0)) + QStringLiteral("\">") + html(types.value(r, 1)) +
                            QStringLiteral("</a></td>"));
        page.writeln(3, QStringLiteral("</tr>"));
    }
}

}  // namespace

CategoryMenu readCategoryMenu()
{
    const ResultSet cats = DataModule1->query(QStringLiteral("select * from sanbintype order by clindex, ID"));
    CategoryMenu menu;
    // Runs one more query for each category and collects everything, so writeCategoryMenu needs no
    // database and can run after the reads are over.
    for (int r = 0; r < cats.rowCount(); ++r) {
        const QString category = text(cats.value(r, QStringLiteral("yimztye")));
        menu.append({category, readVaccineLinks(category)});
    }
    return menu;
}

void writeCategoryMenu(TWebPage& page, const CategoryMenu& menu)
{
    // A category without types still gets its heading row.
    for (const auto& [category, types] : menu) {
        page.writeln(3, QStringLiteral("<tr>"));
        page.writeln(4, QStringLiteral("<td colspan=\"2\">") + htmlEscape(category) + QStringLiteral("</td>"));
        page.writeln(3, QStringLiteral("</tr>"));
        writeVaccineLinks(page, types);
    }
}

}  // namespace fweb
