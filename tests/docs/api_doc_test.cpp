// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// docs/api.md against include/tavel.h: every exported function has a section
// whose prototype is the header's, every record a field table with the
// header's fields and types in order, every constant a table row with its
// value; and the document has no section for a name the header lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kHeaderPath = TAVEL_TEST_VECTORS "/../../include/tavel.h";
const std::string kApiPath = TAVEL_TEST_VECTORS "/../../docs/api.md";
const std::string kDocsDir = TAVEL_TEST_VECTORS "/../../docs/";

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string strip_space(const std::string &s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out += c;
    return out;
}

std::string strip_comments(const std::string &s) {
    static const std::regex block(R"(/\*[\s\S]*?\*/)");
    static const std::regex line(R"(//[^\n]*)");
    return std::regex_replace(std::regex_replace(s, block, " "), line, " ");
}

// name -> prototype without TAVEL_API/TAVEL_CALL, whitespace removed.
std::map<std::string, std::string> header_functions(const std::string &h) {
    static const std::regex proto(R"(TAVEL_API\s+([\w\s\*]+?)\s+TAVEL_CALL\s+(\w+)\s*\(([^)]*)\)\s*;)");
    std::map<std::string, std::string> out;
    for (std::sregex_iterator it(h.begin(), h.end(), proto), end; it != end; ++it) {
        const std::smatch &m = *it;
        out[m[2]] = strip_space(m[1].str() + " " + m[2].str() + "(" + m[3].str() + ");");
    }
    return out;
}

// record -> (field, type) in order; the type keeps array bounds, e.g. uint32_t[8].
std::map<std::string, std::vector<std::pair<std::string, std::string>>> header_records(
    const std::string &h) {
    static const std::regex rec(R"(typedef\s+struct\s+(\w+)\s*\{([^}]*)\}\s*(\w+)\s*;)");
    static const std::regex decl(R"(^\s*([\w\s]+?[\s\*]+)(\w+)((?:\[\d+\])*)\s*$)");
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> out;
    for (std::sregex_iterator it(h.begin(), h.end(), rec), end; it != end; ++it) {
        const std::smatch &m = *it;
        auto &fields = out[m[3]];
        std::stringstream body(m[2].str());
        std::string d;
        while (std::getline(body, d, ';')) {
            if (strip_space(d).empty()) continue;
            std::smatch dm;
            if (std::regex_match(d, dm, decl))
                fields.emplace_back(dm[2], strip_space(dm[1].str() + dm[3].str()));
            else
                fields.emplace_back("?unparsed?", d);
        }
    }
    return out;
}

// Numeric #defines: name -> value as written ("0", "0x9abcdef1"; a u suffix dropped).
std::map<std::string, std::string> header_constants(const std::string &h) {
    static const std::regex def(R"(#define\s+(\w+)\s+(0x[0-9a-fA-F]+|\d+)u?\b)");
    std::map<std::string, std::string> out;
    for (std::sregex_iterator it(h.begin(), h.end(), def), end; it != end; ++it)
        out[(*it)[1]] = (*it)[2];
    return out;
}

// "### `name`" sections of the document: name -> text up to the next heading of level 1-3.
std::map<std::string, std::string> doc_sections(const std::string &doc,
                                                std::vector<std::string> *order) {
    static const std::regex head(R"((^|\n)(#{1,3}) ([^\n]*))");
    static const std::regex named(R"(^`(\w+)`$)");
    std::map<std::string, std::string> out;
    struct Mark {
        std::size_t heading, body;
        std::string name;  // empty for headings that name nothing
    };
    std::vector<Mark> marks;
    for (std::sregex_iterator it(doc.begin(), doc.end(), head), end; it != end; ++it) {
        const std::smatch &m = *it;
        std::smatch nm;
        const std::string title = m[3];
        std::string name;
        if (m[2].str() == "###" && std::regex_match(title, nm, named)) name = nm[1];
        const auto start = static_cast<std::size_t>(m.position(0));
        marks.push_back({start, start + static_cast<std::size_t>(m.length(0)), name});
    }
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (marks[i].name.empty()) continue;
        const std::size_t stop = i + 1 < marks.size() ? marks[i + 1].heading : doc.size();
        if (out.count(marks[i].name) != 0) order->push_back("duplicate:" + marks[i].name);
        out[marks[i].name] = doc.substr(marks[i].body, stop - marks[i].body);
        order->push_back(marks[i].name);
    }
    return out;
}

// The first ```c block of a section, whitespace removed.
std::string first_c_block(const std::string &section) {
    static const std::regex block(R"(```c\n([\s\S]*?)```)");
    std::smatch m;
    return std::regex_search(section, m, block) ? strip_space(m[1]) : std::string();
}

// Rows of the field table of a record section: (field, type) from "| `f` | `t` | ... |".
std::vector<std::pair<std::string, std::string>> field_rows(const std::string &section) {
    static const std::regex row(R"(\n\|\s*`(\w+)`\s*\|\s*`([^`]+)`\s*\|)");
    std::vector<std::pair<std::string, std::string>> out;
    for (std::sregex_iterator it(section.begin(), section.end(), row), end; it != end; ++it)
        out.emplace_back((*it)[1], strip_space((*it)[2]));
    return out;
}

class ApiDoc : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        header_ = new std::string(strip_comments(read_file(kHeaderPath)));
        doc_ = new std::string(read_file(kApiPath));
    }
    static void TearDownTestSuite() {
        delete header_;
        delete doc_;
    }
    static std::string *header_;
    static std::string *doc_;
};
std::string *ApiDoc::header_ = nullptr;
std::string *ApiDoc::doc_ = nullptr;

TEST_F(ApiDoc, SourcesAreReadable) {
    ASSERT_FALSE(header_->empty()) << kHeaderPath;
    ASSERT_FALSE(doc_->empty()) << kApiPath;
    // The parser must see the whole interface, or the checks below prove nothing.
    EXPECT_EQ(header_functions(*header_).size(), 75u);
    EXPECT_EQ(header_records(*header_).size(), 12u);
}

TEST_F(ApiDoc, EveryFunctionHasASectionWithTheHeaderPrototype) {
    std::vector<std::string> order;
    const auto sections = doc_sections(*doc_, &order);
    for (const auto &[name, proto] : header_functions(*header_)) {
        const auto it = sections.find(name);
        if (it == sections.end()) {
            ADD_FAILURE() << "docs/api.md has no \"### `" << name << "`\" section";
            continue;
        }
        EXPECT_EQ(first_c_block(it->second), proto) << "prototype of " << name;
    }
}

TEST_F(ApiDoc, EveryRecordHasItsFieldTable) {
    std::vector<std::string> order;
    const auto sections = doc_sections(*doc_, &order);
    for (const auto &[name, fields] : header_records(*header_)) {
        const auto it = sections.find(name);
        if (it == sections.end()) {
            ADD_FAILURE() << "docs/api.md has no \"### `" << name << "`\" section";
            continue;
        }
        EXPECT_EQ(field_rows(it->second), fields) << "field table of " << name;
    }
}

TEST_F(ApiDoc, NoSectionForAnUnknownNameAndNoDuplicates) {
    std::vector<std::string> order;
    doc_sections(*doc_, &order);
    const auto functions = header_functions(*header_);
    const auto records = header_records(*header_);
    for (const auto &name : order) {
        EXPECT_TRUE(functions.count(name) != 0 || records.count(name) != 0)
            << "docs/api.md documents \"" << name << "\", which the header does not declare";
    }
}

TEST_F(ApiDoc, EveryConstantHasATableRowWithItsValue) {
    const auto constants = header_constants(*header_);
    ASSERT_TRUE(constants.count("TAVEL_BAD_PARAMETER") != 0);
    std::vector<std::string> rows;
    std::stringstream lines(*doc_);
    for (std::string l; std::getline(lines, l);)
        if (!l.empty() && l[0] == '|') rows.push_back(strip_space(l));
    for (const auto &constant : constants) {
        const std::string &name = constant.first, &value = constant.second;
        const std::string cell = "|`" + name + "`|";
        const bool found = std::any_of(rows.begin(), rows.end(), [&](const std::string &r) {
            return r.find(cell) != std::string::npos &&
                   (r.find("|" + value + cell) != std::string::npos ||
                    r.find(cell + "`" + value + "`|") != std::string::npos);
        });
        EXPECT_TRUE(found) << "no table row gives " << name << " = " << value;
    }
}

TEST_F(ApiDoc, EveryFunctionNamedInTheDocsAndTheExampleExists) {
    static const std::regex name(R"(\bTavel_\w+)");
    const auto functions = header_functions(*header_);
    for (const char *file : {"api.md", "guide.md", "examples/sign_and_verify.c"}) {
        const std::string text = read_file(kDocsDir + file);
        ASSERT_FALSE(text.empty()) << kDocsDir << file;
        std::set<std::string> unknown;
        for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it)
            if (functions.count(it->str()) == 0) unknown.insert(it->str());
        for (const auto &u : unknown)
            ADD_FAILURE() << file << " names " << u << ", which the header lacks";
    }
}

}  // namespace
