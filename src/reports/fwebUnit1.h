#pragma once
// The web report pages' handler: the dispatch of every request to its page writer or to the web
// root's file, the page being written, and the page framework that every page shares.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <string_view>

#include "platform/httpServer.h"

namespace fweb {

// An open page: lines of text, each ended by CR LF, kept, sent and stored in code page 936. A page
// given a folder goes on in a temporary file there once it outgrows kInMemory, so that a large
// page never lies in memory whole.
class TWebPage {
public:
    static constexpr qsizetype kInMemory = 1 << 20;

    TWebPage() = default;
    explicit TWebPage(const QString& spillFolder) : spillFolder_(spillFolder) {}
    ~TWebPage();  // removes a temporary file that nobody took
    TWebPage(TWebPage&& o) noexcept;
    TWebPage& operator=(TWebPage&& o) noexcept;
    TWebPage(const TWebPage&) = delete;
    TWebPage& operator=(const TWebPage&) = delete;

    // One line, indented by that many tabs; a character the code page cannot hold becomes "?".
    void writeln(int tabs, const QString& line);
    void writeln(const QString& line) { writeln(0, line); }
    // A line of plain ASCII, as it stands.
    void writeAscii(int tabs, std::string_view line);
    // A line made of an ASCII start, a text (or plain ASCII) and an ASCII end.
    void writeParts(int tabs, std::string_view open, QStringView text, std::string_view close);
    void writeParts(int tabs, std::string_view open, std::string_view ascii, std::string_view close);
    void reserve(qsizetype bytes);
    // The page in code page 936 (read back from its file when it went to one).
    const QByteArray& bytes() const;
    // Bytes written so far.
    qint64 size() const { return inFile_ + size_; }
    // Empties the page, its file included.
    void clear();

    // Whether the page went to a file; then takeFile() ends it and hands the file over: open for
    // reading, with its size and its temporary path. Throws when the file cannot be written.
    bool inFile() const { return fd_ >= 0; }
    struct File {
        int fd = -1;
        qint64 size = 0;
        QByteArray path;
    };
    File takeFile();

private:
    // Room for at least `most` bytes at the end of the page; wrote() takes the end of what went in.
    char* room(qsizetype most);
    void wrote(const char* end);
    void spill();
    void dropFile();

    // Lines are written in place: beyond size_ the array holds room for the next ones.
    mutable QByteArray bytes_;
    qsizetype size_ = 0;
    QString spillFolder_;
    int fd_ = -1;
    QByteArray tempPath_;
    qint64 inFile_ = 0;
    mutable QByteArray readBack_;
};

// ProgramDir + "qmROOT/".
QString webRoot();

// The handler of every request (any method), run on a thread of the server's handler pool.
void server1CommandGet(const httpserver::Request& request, httpserver::Response& response);
// The same answer when it is ready without waiting: a page reused whose file holds it already,
// or a name that is no plain file name (404). False leaves the request to server1CommandGet.
bool server1AnswerReady(const httpserver::Request& request, httpserver::Response& response);

// ---- page framework --------------------------------------------------------------------
// The head with its cache lines and the style block; tdFont is the size of "td{font-size:..}".
void writeHead(TWebPage& page, const QString& title, const QString& tdFont = QStringLiteral("9pt"));
// "<body>", then "  <br>" when asked.
void writeBodyStart(TWebPage& page, bool withBreak = true);
// The navigation bar on the background picture aa.JPG.
void writeNavigationBar(TWebPage& page, const QString& title);
// The layout table up to the start tag of the menu table; twoBlanks puts two blanks before
// "bordercolor" (start and reminder pages).
void writeLayoutStart(TWebPage& page, bool twoBlanks);
// Head, body start with "  <br>", navigation bar and layout table start: everything of a page
// up to the menu rows.
void writePageTop(TWebPage& page, const QString& title, bool twoBlanks,
                  const QString& tdFont = QStringLiteral("9pt"));
// Closes the menu table and its cell.
void writeMenuEnd(TWebPage& page);
// The content cell's start tag.
void writeContentCellStart(TWebPage& page);
// The start tag of the content table "table3" of the start, ledger and reminder pages.
void writeContentTableStart(TWebPage& page);
// Closes the content table, its cell, the row and the layout table.
void writeLayoutEnd(TWebPage& page);
// "</body>", "</html>".
void writePageEnd(TWebPage& page);

}  // namespace fweb
