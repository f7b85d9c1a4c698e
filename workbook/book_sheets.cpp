/*
 * Keeps the sheets of a book in one list, where a sheet's position is its identity. Names are
 * matched without regard to ASCII case. A new sheet goes to the end and becomes the book's current
 * one. The caller cuts and checks a name first, since appending does neither and does not look for
 * duplicates.
 */
#include "workbook/book_sheets.h"

#include "workbook/book_text.h"

#include <new>

int bkt_find_sheet(const bkt_model& model, std::string_view name)
{
    for (size_t i = 0; i < model.sheets.size(); ++i) {
        if (bkt_same_word(model.sheets[i].name, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int bkt_add_sheet(XLS_BOOK* book, const std::string& name)
{
    bkt_model& model = *book->model;
    try {
        // The room grows 10, 20, 40 and so on. Growing moves the sheets, so a reference to one
        // does not outlive this call.
        if (model.sheets.size() == model.sheets.capacity()) {
            model.sheets.reserve(std::max<size_t>(10, model.sheets.capacity() * 2));
        }
        model.sheets.emplace_back();
    } catch (const std::bad_alloc&) {
        return bkt_fail(book, -2, 2);
    }
    model.sheets.back().name = name;
    book->sheet_index = static_cast<int>(model.sheets.size() - 1);
    return 0;
}

int bkt_sheet_name_cut(std::string& name)
{
    if (name.size() > XLS_SHEET_LEN) {
        return -1;
    }
    size_t pos = 0;
    for (int n = 0; n < 31 && pos < name.size(); ++n) {
        // Steps by whole characters, so the cut never falls inside a multibyte one.
        pos += bkt_utf8_length(static_cast<unsigned char>(name[pos]));
    }
    name.resize(std::min(pos, name.size()));
    return 0;
}

std::string bkt_next_sheet_name(const bkt_model& model)
{
    // With sheets "Data" and "sheet3" the search starts at 3, finds it taken and returns "Sheet4".
    for (size_t n = model.sheets.size() + 1;; ++n) {
        std::string name = "Sheet" + std::to_string(n);
        if (bkt_find_sheet(model, name) < 0) {
            return name;
        }
    }
}

bool bkt_sheet_name_valid(std::string_view name)
{
    if (name.empty() || name.front() == '\'' || name.back() == '\'') {
        return false;
    }
    return name.find_first_of(":\\/?*[]") == std::string_view::npos;
}

int bkt_first_visible_sheet(const bkt_model& model)
{
    for (size_t i = 0; i < model.sheets.size(); ++i) {
        if (!model.sheets[i].hidden) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

bool bkt_sheet_written_hidden(const bkt_model& model, int index)
{
    return model.sheets[index].hidden && index != bkt_first_visible_sheet(model);
}
