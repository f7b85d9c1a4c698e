// Small helpers shared by the value tests: a created record and a message site.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/console_text.h"
#include "values/value.h"

// A record whose values are created for the test and freed after it.
struct test_record {
    record rec{};
    test_record() { EXPECT_EQ(values_create(&rec), RTN_OK); }
    ~test_record() { values_free(&rec); }
    test_record(const test_record&) = delete;
    test_record& operator=(const test_record&) = delete;
    value* at(int i) { return &rec.values[i]; }
};

// Options set up with the console converter's defaults.
struct test_option {
    option opt{};
    test_option() { EXPECT_EQ(option_setup(&opt), RTN_OK); }
    ~test_option() { option_teardown(&opt); }
    test_option(const test_option&) = delete;
    test_option& operator=(const test_option&) = delete;
};

// Where decoder failures are written: column 3 at row-buffer offset 100.
struct test_site {
    char text[TABLE_MESSAGE_SIZE] = "";
    value_site site{3, 100, text, sizeof text};
    std::string utf8() const { return sjis_to_utf8(text); }
};
