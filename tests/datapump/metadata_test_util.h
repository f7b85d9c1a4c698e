// Builders of small metadata documents for the tests.
#pragma once

#include <memory>
#include <string>

#include "core/records.h"

// One COL_LIST_ITEM; `more` goes after TYPE_NUM.
inline std::string column_item(const std::string& name, int type_num, const std::string& more = "", int property = 0)
{
    return "<COL_LIST_ITEM><OBJ_NUM>7</OBJ_NUM><COL_NUM>1</COL_NUM><PROPERTY>" + std::to_string(property) +
           "</PROPERTY><NAME>" + name + "</NAME><TYPE_NUM>" + std::to_string(type_num) + "</TYPE_NUM>" + more +
           "</COL_LIST_ITEM>";
}

struct document_shape {
    std::string charset = "<CHARSET>AL32UTF8</CHARSET>";
    std::string owner = "SCOTT";
    std::string name = "EMP";
    std::string property = "536870912";
};

// A whole document as it stands in a dump: two bytes of character-set id (the first
// one zero), the XML declaration, ROWSET, ROW, STRMTABLE_T and the column list.
inline std::string metadata_document(const std::string& items, const document_shape& shape = {})
{
    std::string d("\0\xb2", 2);
    d += "<?xml version=\"1.0\"?><ROWSET><ROW>\n  <STRMTABLE_T><VERS_MAJOR>1</VERS_MAJOR><VERS_MINOR>0 </VERS_MINOR>"
         "<ENDIANNESS>2</ENDIANNESS>" +
         shape.charset + "<NCHARSET>AL16UTF16</NCHARSET><DBTIMEZONE>+00:00</DBTIMEZONE><OBJ_NUM>7</OBJ_NUM><OWNER_NAME>" +
         shape.owner + "</OWNER_NAME><NAME>" + shape.name + "</NAME><PROPERTY>" + shape.property +
         "</PROPERTY><COL_LIST>" + items + "</COL_LIST></STRMTABLE_T>\n </ROW></ROWSET>";
    return d;
}

struct parse_fixture {
    std::unique_ptr<option> opt = std::make_unique<option>();
    std::unique_ptr<output_sink> sink = std::make_unique<output_sink>();
    std::unique_ptr<table> tbl = std::make_unique<table>();
    parse_fixture() { opt->out = sink.get(); }
};
