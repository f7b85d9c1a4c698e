// The rows of the classic SCOTT.EMP sample table in a real dump, decoded column by
// column: NUMBER, DATE and NULL values as Oracle's own export wrote them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "value_fixture.h"
#include "values/date_text.h"
#include "values/number_column.h"
#include "tests/support/corpus_available.h"

namespace {

std::vector<uint8_t> read_dump(const char* name)
{
    std::ifstream in(std::string(QL_CORPUS_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

enum column_kind { NUMBER, TEXT, DATE };
const column_kind EMP_COLUMNS[] = {NUMBER, TEXT, TEXT, NUMBER, DATE, NUMBER, NUMBER, NUMBER};

// One classic row: 16-bit little-endian lengths, 0xFFFE for NULL, 0 at the end.
// Returns the decoded columns joined by "|", and moves `at` past the row.
std::string decode_row(const std::vector<uint8_t>& d, size_t& at, const option* opt)
{
    test_record r;
    test_site s;
    std::string row;
    for (size_t column = 0; column < std::size(EMP_COLUMNS); column++) {
        const column_kind kind = EMP_COLUMNS[column];
        if (at + 2 > d.size()) return row + "<truncated>";
        const int length = d[at] | d[at + 1] << 8;
        at += 2;
        if (column > 0) row += "|";
        if (length == 0xFFFE) continue;
        if (at + static_cast<size_t>(length) > d.size()) return row + "<truncated>";
        const uint8_t* bytes = d.data() + at;
        at += static_cast<size_t>(length);
        value* v = r.at(0);
        int rc = RTN_OK;
        if (kind == NUMBER) rc = decode_number_value(bytes, length, &s.site, v);
        if (kind == DATE) rc = decode_date_value(bytes, length, opt, &s.site, v);
        if (kind == TEXT) value_set_text(v, bytes, length);
        if (rc != RTN_OK) return row + "<" + s.utf8() + ">";
        row += v->text;
    }
    at += 2;  // the row's end word
    return row;
}

}  // namespace

TEST(CorpusEmp, EveryRowOfTheSampleTable)
{
    QL_SKIP_WITHOUT_CORPUS("jigneshjoshi-a-material-by-jjsir__emp.dmp");
    const std::vector<uint8_t> d = read_dump("jigneshjoshi-a-material-by-jjsir__emp.dmp");
    ASSERT_FALSE(d.empty()) << "the corpus dump cannot be read";
    const uint8_t first_row[] = {0x03, 0x00, 0xC2, 0x4A, 0x46};  // EMPNO 7369
    const auto found = std::search(d.begin(), d.end(), std::begin(first_row), std::end(first_row));
    ASSERT_NE(found, d.end());
    test_option o;
    const char* expected[] = {
        "7369|SMITH|CLERK|7902|1980/12/17|6000||20",  // this copy's salary, not the sample's 800
        "7499|ALLEN|SALESMAN|7698|1981/02/20|1600|300|30",
        "7521|WARD|SALESMAN|7698|1981/02/22|1250|500|30",
        "7566|JONES|MANAGER|7839|1981/04/02|2975||20",
        "7654|MARTIN|SALESMAN|7698|1981/09/28|1250|1400|30",
        "7698|BLAKE|MANAGER|7839|1981/05/01|2850||30",
        "7782|CLARK|MANAGER|7839|1981/06/09|2450||10",
        "7788|SCOTT|ANALYST|7566|1987/04/19|8000||20",  // likewise (3000 in the sample)
        "7839|KING|PRESIDENT||1981/11/17|5000||10",
        "7844|TURNER|SALESMAN|7698|1981/09/08|1500|0|30",
        "7876|ADAMS|CLERK|7788|1987/05/23|1100||20",
        "7900|JAMES|CLERK|7698|1981/12/03|950||30",
        "7902|FORD|ANALYST|7566|1981/12/03|3000||20",
        "7934|MILLER|CLERK|7782|1982/01/23|1300||10",
    };
    size_t at = static_cast<size_t>(found - d.begin());
    for (const char* row : expected) EXPECT_EQ(decode_row(d, at, &o.opt), row);
}
