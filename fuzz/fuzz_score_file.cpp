// The output window's reading of a score file (ScoreTableModel::loadFile)
// over any bytes. The header line's comma-separated pieces are the columns;
// every later line that holds a comma is a row whose cells are its pieces,
// those beyond the last column dropped and missing ones empty. A line ends at
// a line feed, and one carriage return before it goes too.

#include <QByteArray>
#include <QList>
#include <QString>

#include <string>

#include "fuzz_support.h"
#include "output_window/score_table_model.h"

namespace {

using namespace quorvane::fuzz;

QList<QByteArray> fileLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const bool broken = end >= 0;
        if (!broken) end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        if (line.endsWith('\r')) line.chop(1);
        lines.push_back(line);
        start = end + 1;
    }
    if (lines.isEmpty()) lines.push_back(QByteArray());  // an empty file: an empty header line
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile file;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const int fd = file.assign(std::string_view(bytes.constData(), size));
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);

    quorvane::ScoreTableModel model;
    QUORVANE_FUZZ_CHECK(model.loadFile(path), "the file opens");

    const QList<QByteArray> lines = fileLines(bytes);
    const QList<QByteArray> titles = lines.front().split(',');
    QUORVANE_FUZZ_CHECK(model.columnCount() == titles.size(), "one column per piece of the header line");
    for (int c = 0; c < titles.size(); ++c) {
        QUORVANE_FUZZ_CHECK(model.headerData(c, Qt::Horizontal).toString() == QString::fromUtf8(titles[c]),
                            "column title");
    }
    int row = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines[i].contains(',')) continue;
        const QList<QByteArray> pieces = lines[i].split(',');
        QUORVANE_FUZZ_CHECK(row < model.rowCount(), "a row for each line with a comma");
        for (int c = 0; c < titles.size(); ++c) {
            const QString wanted = c < pieces.size() ? QString::fromUtf8(pieces[c]) : QString();
            QUORVANE_FUZZ_CHECK(model.cellText(row, c) == wanted, "cell text");
            QUORVANE_FUZZ_CHECK(model.data(model.index(row, c)).toString() == wanted, "cell data");
        }
        ++row;
    }
    QUORVANE_FUZZ_CHECK(model.rowCount() == row, "no other rows");
    // Outside the table there is nothing, and nothing breaks.
    QUORVANE_FUZZ_CHECK(model.cellText(-1, 0).isEmpty() && model.cellText(0, -1).isEmpty(), "outside");
    QUORVANE_FUZZ_CHECK(model.cellText(row, 0).isEmpty() && model.cellText(0, model.columnCount()).isEmpty(),
                        "past the end");
    QUORVANE_FUZZ_CHECK(!model.headerData(model.columnCount(), Qt::Horizontal).isValid(), "no title past the end");
    return 0;
}
