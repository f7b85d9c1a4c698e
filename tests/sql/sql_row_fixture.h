// A table and one row built by hand, written by the SQL writer into a temporary file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "core/records.h"
#include "values/value.h"

struct sql_row {
    option opt{};
    dump dp{};
    std::unique_ptr<table> tbl = std::make_unique<table>();
    record rec{};

    explicit sql_row(const char* table_name, int dialect = SQL_ORACLE);
    ~sql_row();
    sql_row(const sql_row&) = delete;
    sql_row& operator=(const sql_row&) = delete;

    // Adds a column of the table and returns the row's value for it (VAL_NULL).
    value& add(const char* name, int type, int charset = CS_SJIS);

    // Runs the writer into a temporary file; returns what it wrote. *rc gets its result.
    std::string write(int* rc = nullptr);
};

// Date fields set on a value, as the decoders leave them.
void set_date(value& v, int year, int month, int day, int hour, int minute, int second);
void set_timestamp(value& v, int year, int month, int day, int hour, int minute, int second,
                   int32_t nanosecond);
