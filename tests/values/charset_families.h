// One sample per family of Oracle character sets, with the characters that break naive
// code: second bytes that read as ASCII (Big5 and GBK 0x5C, code page 949 and Big5
// letters, GB18030 digits), the euro sign of the Windows code pages, quotes beside
// double-byte characters, and characters code page 932 lacks. Shared by the tests of the
// conversion layer, the fixture writer and the programs.
#pragma once

#include <string>

struct charset_family {
    const char* label;        // for test names: letters and digits only
    const char* oracle_name;
    const char* text;         // UTF-8, as the user should read it
    const char* name;         // a column name in the set
    const char* stored_bytes; // hexadecimal: the text as the set stores it
    int lost_in_sjis;         // characters code page 932 lacks (its one-way mappings, such as
                              // the em dash to 0x815C, do not count)
};

inline const charset_family CHARSET_FAMILIES[] = {
    {"Western", "WE8MSWIN1252", "Zoë’s café: €5 – “naïve”", "PREÇO",
     "5A 6F EB 92 73 20 63 61 66 E9 3A 20 80 35 20 96 20 93 6E 61 EF 76 65 94", 5},
    {"CentralEuropean", "EE8MSWIN1250", "Łódź – žluťoučký kůň", "MĚSTO",
     "A3 F3 64 9F 20 96 20 9E 6C 75 9D 6F 75 E8 6B FD 20 6B F9 F2", 10},
    {"Cyrillic", "CL8MSWIN1251", "Ёжик — «Москва»", "ГОРОД", "A8 E6 E8 EA 20 97 20 AB CC EE F1 EA E2 E0 BB", 2},
    {"Greek", "EL8MSWIN1253", "Αθήνα – ΩΣ ή €", "ΠΟΛΗ", "C1 E8 DE ED E1 20 96 20 D9 D3 20 DE 20 80", 4},
    {"Hebrew", "IW8MSWIN1255", "שלום ₪5", "שם", "F9 EC E5 ED 20 A4 35", 5},
    {"Arabic", "AR8MSWIN1256", "مرحبا، عالم", "اسم", "E3 D1 CD C8 C7 A1 20 DA C7 E1 E3", 10},
    {"Thai", "TH8TISASCII", "ภาษาไทย €", "ชื่อ", "C0 D2 C9 D2 E4 B7 C2 20 80", 8},
    {"Korean", "KO16MSWIN949", "똠방각하 \"한국어\"", "이름", "8C63 B9E6 B0A2 C7CF 20 22 C7D1 B1B9 BEEE 22", 7},
    {"SimplifiedChinese", "ZHS16GBK", "乗嘰\"孿\"中文", "乗客", "815C 875C 22 8C5C 22 D6D0 CEC4", 2},
    {"GB18030", "ZHS32GB18030", "𠀀€ß\"中\"", "名称", "95328236 A2E3 81308938 22 D6D0 22", 3},
    {"TraditionalChinese", "ZHT16BIG5", "許功蓋\"台灣\"", "許可", "B35C A55C BB5C 22 A578 C657 22", 0},
    {"HongKong", "ZHT16HKSCS", "㗎𡃁\"香港\"", "名稱", "9DEE 9E63 22 ADBB B4E4 22", 2},
    {"TaiwanEuc", "ZHT32EUC", "碁中文", "名稱", "8EA3C3B7 C4E3 C5C6", 0},
};

// A dump description (tools/fixture) of one table in the family's set: SCOTT.T with a
// number and the sample under the family's column name, and SCOTT.<name> with no rows
// for the listings. flavour is "classic" or "datapump".
inline std::string family_description(const charset_family& f, const std::string& flavour)
{
    std::string quoted;
    for (const char* p = f.text; *p != '\0'; ++p) quoted += *p == '"' ? std::string("\"\"") : std::string(1, *p);
    return "dump " + flavour + "\ncharset " + f.oracle_name + "\ntable SCOTT.T\ncolumn ID NUMBER\ncolumn " + f.name +
           " VARCHAR2(40)\nrow 1 | \"" + quoted + "\"\ntable SCOTT." + f.name + "\ncolumn ID NUMBER\n";
}
