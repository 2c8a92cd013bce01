// Builds the cities catalogue (assets/cities.json) from the table of places
// (tools/data/cities.tsv): one entry per place, ids in the table's order.
//
//   cmake --build <build> --target cities-json

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>
#include <QStringList>

#include <cstdio>

namespace {

// Prints the message to standard error under the tool's name and returns 1, so main can return the
// result directly as its exit status.
int fail(const QString &message)
{
    std::fprintf(stderr, "cities-json: %s\n", qPrintable(message));
    return 1;
}

// Returns true only for a nonempty run of the ASCII digits 0 to 9. Signs, spaces, decimal points
// and other Unicode digits all fail.
bool isDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A JSON string literal, escaped by Qt's own writer.
QByteArray jsonString(const QString &text)
{
    // Wraps the text in a one-element array so Qt does the escaping, then strips the brackets. For
    // example, a"b becomes ["a\"b"], and mid(1, size - 2) leaves "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: cities-json <cities.tsv> <cities.json>"));

    QFile input(args.at(1));
    if (!input.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(input.fileName() + QStringLiteral(": ") + input.errorString());

    // Only the first '#' line becomes the header; later '#' lines are skipped as comments. A data
    // line before any header meets an empty header, so it fails the cell count check with 0 named.
    QStringList header;
    QByteArray out = "{\"cities\":[\n";
    QSet<QString> names;
    int id = 0;
    // Counts every line read, including blank and comment lines, so error messages match the line
    // numbers in the table.
    int lineNumber = 0;
    while (!input.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(input.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('#'))) {
            if (header.isEmpty())
                header = line.mid(1).trimmed().split(QLatin1Char('\t'));
            continue;
        }
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.size() != header.size())
            return fail(QStringLiteral("line %1: %2 cells, the header names %3")
                            .arg(lineNumber)
                            .arg(cells.size())
                            .arg(header.size()));
        const auto cell = [&](const char *column) {
            return cells.at(header.indexOf(QLatin1String(column))).trimmed();
        };
        // This check runs for every data line, after the cell count matches. cell() depends on it,
        // because indexOf gives -1 for an absent column.
        for (const char *column : { "name", "country", "row", "col" }) {
            if (!header.contains(QLatin1String(column)))
                return fail(QStringLiteral("no column \"%1\"").arg(QLatin1String(column)));
        }
        const QString name
            = cell("name") + QStringLiteral(" (") + cell("country") + QLatin1Char(')');
        const QString row = cell("row");
        const QString col = cell("col");
        if (cell("name").isEmpty() || cell("country").isEmpty())
            return fail(QStringLiteral("line %1: empty name or country").arg(lineNumber));
        if (!isDigits(row) || !isDigits(col))
            return fail(
                QStringLiteral("line %1: row and col must be decimal digits").arg(lineNumber));
        // The key is the name together with its country, so the same city name may appear once per
        // country.
        if (names.contains(name))
            return fail(QStringLiteral("line %1: %2 is listed twice").arg(lineNumber).arg(name));
        names.insert(name);

        // Ids start at 1 and follow the table order, and the separator goes only between entries.
        // Row and col are written as JSON strings of their digits: row 7 gives "row":"7".
        if (id > 0)
            out += ",\n";
        ++id;
        out += "{\"id\":" + QByteArray::number(id) + ",\"name\":" + jsonString(name)
            + ",\"row\":" + jsonString(row) + ",\"col\":" + jsonString(col) + '}';
    }
    out += "\n]}\n";
    if (id == 0)
        return fail(QStringLiteral("no places in ") + input.fileName());

    // QSaveFile replaces the target only when commit succeeds, so a failed write leaves any
    // earlier catalogue in place.
    QSaveFile output(args.at(2));
    if (!output.open(QIODevice::WriteOnly) || output.write(out) != out.size() || !output.commit())
        return fail(output.fileName() + QStringLiteral(": ") + output.errorString());
    std::printf("cities-json: %d cities written to %s\n", id, qPrintable(output.fileName()));
    return 0;
}
