// quorvel_xlsx_writer: writes the .xlsx workbook described by the JSON object on stdin,
//   {"path": "...", "inlineStrings": false, "sheets": [[["姓名", 71, ["欧阳", "娜娜"], null], ...],
//   ...]}
// a string cell a text, a number a number, an array one text in formatted runs, null empty.
// A program of its own, so libxlsxwriter and the copy of minizip it carries stay out of the test
// processes, which read workbooks with the station's own zip reader. Exits 0 when the file was
// written.
#include <xlsxwriter.h>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <vector>

namespace {

lxw_error writeRich(lxw_workbook* book, lxw_worksheet* sheet, lxw_row_t r, lxw_col_t c,
                    const QJsonArray& runs) {
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    std::vector<QByteArray> texts;
    for (const QJsonValue& run : runs) texts.push_back(run.toString().toUtf8());
    std::vector<lxw_rich_string_tuple> tuples;
    for (size_t i = 0; i < texts.size(); ++i)
        tuples.push_back({i % 2 ? nullptr : bold, texts[i].data()});
    std::vector<lxw_rich_string_tuple*> pointers;
    for (lxw_rich_string_tuple& t : tuples) pointers.push_back(&t);
    pointers.push_back(nullptr);
    return worksheet_write_rich_string(sheet, r, c, pointers.data(), nullptr);
}

bool writeSheet(lxw_workbook* book, const QJsonArray& rows) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    if (!sheet)
        return false;
    for (lxw_row_t r = 0; r < lxw_row_t(rows.size()); ++r) {
        const QJsonArray row = rows[r].toArray();
        for (lxw_col_t c = 0; c < lxw_col_t(row.size()); ++c) {
            const QJsonValue cell = row[c];
            lxw_error error = LXW_NO_ERROR;
            if (cell.isArray())
                error = writeRich(book, sheet, r, c, cell.toArray());
            else if (cell.isString())
                error = worksheet_write_string(sheet, r, c, cell.toString().toUtf8().constData(),
                                               nullptr);
            else if (cell.isDouble())
                error = worksheet_write_number(sheet, r, c, cell.toDouble(), nullptr);
            if (error != LXW_NO_ERROR)
                return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    const QJsonObject request = QJsonDocument::fromJson(in.readAll()).object();
    const QByteArray path = request.value("path").toString().toUtf8();
    const QJsonArray sheets = request.value("sheets").toArray();
    lxw_workbook_options options{};
    options.constant_memory = request.value("inlineStrings").toBool() ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(path.constData(), &options);
    if (!book)
        return 1;
    bool ok = true;
    for (const QJsonValue& sheet : sheets) ok = ok && writeSheet(book, sheet.toArray());
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR)
        std::fprintf(stderr, "%s\n", lxw_strerror(closed));
    return ok && closed == LXW_NO_ERROR ? 0 : 1;
}
