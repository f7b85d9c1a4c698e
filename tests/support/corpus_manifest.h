// The real dumps tests run over, as the corpus manifest (MANIFEST.tsv) names them: one
// reading of its columns for every test that walks the corpus.
#pragma once

#include <cctype>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

struct corpus_entry {
    std::string file;  // empty: the stand-in of a checkout without the corpus
    std::string kind;  // classic, datapump or compressed
    std::string job;   // Data Pump: OWNER.NAME of the job's master table
};

// Every dump of the manifest, in its order; none when the corpus is missing.
inline std::vector<corpus_entry> corpus_manifest()
{
    std::vector<corpus_entry> dumps;
    std::ifstream manifest(std::string(QL_CORPUS_DIR) + "/MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);  // the column names
    while (std::getline(manifest, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string field; std::getline(s, field, '\t');) f.push_back(field);
        if (f.size() <= 6) continue;
        dumps.push_back({f[0], f[6], f[6] == "datapump" && f.size() > 8 ? f[8] : ""});
    }
    return dumps;
}

// The dumps a converter reads: compressed ones are refused whole.
inline std::vector<corpus_entry> corpus_readable()
{
    std::vector<corpus_entry> dumps;
    for (corpus_entry& d : corpus_manifest()) {
        if (d.kind != "compressed") dumps.push_back(std::move(d));
    }
    return dumps;
}

// A parameterised suite needs a case even without the corpus: one stand-in, which skips.
inline std::vector<corpus_entry> corpus_cases(std::vector<corpus_entry> dumps)
{
    if (dumps.empty()) dumps.push_back({});
    return dumps;
}

// The test name of a case: the file with other bytes than letters and digits as "_".
inline std::string corpus_case_name(const corpus_entry& d)
{
    std::string name = d.file.empty() ? "NoCorpus" : d.file;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

// How a failing case names its dump.
inline void PrintTo(const corpus_entry& d, std::ostream* os) { *os << (d.file.empty() ? "(no corpus)" : d.file); }
