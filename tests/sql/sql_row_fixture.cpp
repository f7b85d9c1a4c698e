/*
 * Builds a table and a matching record in memory, runs the SQL writer over them and hands back its
 * output as a string. Columns are added before the write, each add giving the value to fill in.
 * The option and the values set up by the constructor are released by the destructor.
 */
#include "sql_row_fixture.h"

#include "writers/sql_writer.h"

sql_row::sql_row(const char* table_name, int dialect)
{
    option_setup(&opt);
    opt.out_method = OUT_METHOD_SQL;
    opt.sql_dialect = dialect;
    std::snprintf(tbl->name, sizeof tbl->name, "%s", table_name);
    values_create(&rec);
}

sql_row::~sql_row()
{
    values_free(&rec);
    option_teardown(&opt);
}

value& sql_row::add(const char* name, int type, int charset)
{
    column& c = *table_next_column(tbl.get());
    // The column counts of the table and the record rise together, so a column and its value share
    // one index.
    ++tbl->column_ct;
    c.type = type;
    c.charset_id = charset;
    std::snprintf(c.name, sizeof c.name, "%s", name);
    return rec.values[rec.column_ct++];
}

std::string sql_row::write(int* rc)
{
    FILE* f = std::tmpfile();
    opt.out->stream = f;
    int result = sql_write_row(&opt, &dp, tbl.get(), &rec);
    if (rc != nullptr) {
        *rc = result;
    }
    std::string out;
    std::rewind(f);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        out.append(buffer, n);
    }
    std::fclose(f);
    // The option outlives the closed file, so its stream goes back to stdout.
    opt.out->stream = stdout;
    return out;
}

void set_date(value& v, int year, int month, int day, int hour, int minute, int second)
{
    v.type = VAL_DATETIME;
    v.year = static_cast<int16_t>(year);
    v.month = static_cast<int16_t>(month);
    v.day = static_cast<int16_t>(day);
    v.hour = static_cast<int16_t>(hour);
    v.minute = static_cast<int16_t>(minute);
    v.second = static_cast<int16_t>(second);
    std::snprintf(v.text, 20, "%04d/%02d/%02d", year, month, day);
    v.length = 19;
}

void set_timestamp(value& v, int year, int month, int day, int hour, int minute, int second,
                   int32_t nanosecond)
{
    value_set_timestamp(&v, year, month, day, hour, minute, second, nanosecond);
}
