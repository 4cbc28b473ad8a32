#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "chart/datafile/DelimitedDataFile.h"
#include "tests/support/FileText.h"
#include "tests/support/TestSupport.h"

namespace {

std::string PathIn(const char* name) {
    return (testsupport::TestHome() / name).string();
}

void Spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

CDelimitedDataFile TwoByTwo() {
    CDelimitedDataFile t;
    t.AddVariable("X1", std::vector<double>{1.0, 2.5});
    t.AddVariable("Y1", std::vector<double>{-3.0, 1e-7});
    return t;
}

}  // namespace

TEST(DelimitedDataFile, WritesHeaderAndRowsWithCrLfAndReadsThemBack) {
    CDelimitedDataFile t = TwoByTwo();
    const std::string path = PathIn("t.csv");
    ASSERT_TRUE(t.WriteFile(path.c_str(), ","));
    EXPECT_EQ(testsupport::ReadFile(path), "X1,Y1\r\n1,-3\r\n2.5,1e-07\r\n");

    CDelimitedDataFile back;
    ASSERT_TRUE(back.ReadFile(path.c_str()));
    ASSERT_EQ(back.GetNumberOfVariables(), 2);
    EXPECT_EQ(back.GetNumberOfSamples(0), 2);
    EXPECT_EQ(back.GetNumberOfSamples(1), 2);
    EXPECT_EQ(back.GetData("Y1", 1), 1e-7);
    std::string name;
    EXPECT_EQ(back.GetVariableName(1, name), 2);
    EXPECT_EQ(name, "Y1");
    EXPECT_EQ(back.GetVariableIndex("Y1", path.c_str()), 1);
    EXPECT_EQ(back.GetFileName(), path);
}

// Six significant digits lost data; a number is written with as many digits as it needs to read
// back exactly, and with %g's six-digit form when that is already exact.
TEST(DelimitedDataFile, NumbersRoundTripExactly) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.1, "0.1"},
                 {1.0 / 3.0, "0.3333333333333333"},
                 {123456789.0, "123456789"},
                 {100000.0, "100000"},
                 {1e6, "1e+06"},
                 {-2.5e-300, "-2.5e-300"},
                 {1234567890987654400.0, "1.2345678909876544e+18"}};
    for (const auto& c : cases) {
        EXPECT_EQ(CDelimitedDataFile::FormatNumber(c.value), c.text);
        EXPECT_EQ(CDelimitedDataFile::ParseNumber(c.text), c.value) << c.text;
    }
}

TEST(DelimitedDataFile, ParsesTheLeadingNumberOfAField) {
    const struct {
        const char* field;
        double value;
    } cases[] = {{"1.50", 1.5}, {"  -2e3x", -2000.0}, {"+7", 7.0},  {"abc", 0.0},
                 {"", 0.0},     {".5", 0.5},          {"1,5", 1.0}, {"+-1", 0.0}};
    for (const auto& c : cases) EXPECT_EQ(CDelimitedDataFile::ParseNumber(c.field), c.value) << c.field;
}

TEST(DelimitedDataFile, TextModeKeepsFieldsAsTheyStand) {
    const std::string path = PathIn("text.csv");
    Spit(path, "a,b\r\n1.50,x y\r\nabc,\"q\"\r\n");
    CDelimitedDataFile text(path.c_str(), READ_AS_STRING);
    std::string s;
    EXPECT_EQ(text.GetString(0, 0, s), 4);
    EXPECT_EQ(s, "1.50");
    text.GetString("b", 1, s);
    EXPECT_EQ(s, "\"q\"");
    char small[3];
    EXPECT_EQ(text.GetString(1, 0, small, sizeof small), 3);
    EXPECT_STREQ(small, "x ");

    EXPECT_EQ(text.GetData(0, 0), CDelimitedDataFile::kErrorValue);
    EXPECT_EQ(text.GetLastError(), CDelimitedDataFile::ErrorText(4));

    CDelimitedDataFile numbers(path.c_str(), RF_READ_AS_DOUBLE | READ_AS_STRING);
    EXPECT_EQ(numbers.GetData(0, 0), 1.5);
    EXPECT_EQ(numbers.GetData(0, 1), 0.0);
    EXPECT_EQ(numbers.GetString(0, 0, s), -1);
    EXPECT_EQ(numbers.GetLastError(), CDelimitedDataFile::ErrorText(3));
}

TEST(DelimitedDataFile, WriterUsesTheWholeDelimiterAndReaderItsFirstCharacter) {
    CDelimitedDataFile t = TwoByTwo();
    const std::string path = PathIn("semi.csv");
    ASSERT_TRUE(t.WriteFile(path.c_str(), ";;"));
    EXPECT_EQ(testsupport::ReadFile(path), "X1;;Y1\r\n1;;-3\r\n2.5;;1e-07\r\n");

    CDelimitedDataFile comma;
    ASSERT_TRUE(comma.ReadFile(path.c_str()));
    EXPECT_EQ(comma.GetNumberOfVariables(), 1) << "a comma reader sees one field per line";

    Spit(path, "X1;Y1\n1;-3\n");
    CDelimitedDataFile semi;
    semi.SetDelimiter(";;");
    ASSERT_TRUE(semi.ReadFile(path.c_str()));
    EXPECT_EQ(semi.GetData(1, 0), -3.0);
}

TEST(DelimitedDataFile, AppendFlagAddsTheFileColumnsAfterThePresentOnes) {
    const std::string path = PathIn("more.csv");
    TwoByTwo().WriteFile(path.c_str(), ",");
    CDelimitedDataFile t = TwoByTwo();
    ASSERT_TRUE(t.ReadFile(path.c_str(), RF_READ_AS_DOUBLE | RF_APPEND_COLUMNS));
    ASSERT_EQ(t.GetNumberOfVariables(), 4);
    EXPECT_EQ(t.GetVariableIndex("X1", 1), 2);
    EXPECT_EQ(t.GetData(3, 0), -3.0);
    EXPECT_EQ(t.GetVariableIndex("X1", path.c_str()), 2);
    EXPECT_EQ(t.GetVariableIndex("X1", "elsewhere.csv"), -1);
    EXPECT_EQ(t.GetLastError(), CDelimitedDataFile::ErrorText(6));
}

// Files from outside: every one is read to its end without hanging and without columns slipping.
TEST(DelimitedDataFile, HostileFiles) {
    const std::string longField(100000, '7');
    const struct {
        const char* what;
        std::string bytes;
        int columns;
        std::vector<int> samples;
    } cases[] = {
        {"no line break at all", "a,b", 2, {0, 0}},
        {"no line break after the data", "a,b\n1,2", 2, {1, 1}},
        {"empty file", "", 0, {}},
        {"blank line at the end", "a,b\n1,2\n\n", 2, {1, 1}},
        {"a field of 100,000 characters", "a,b\n" + longField + ",2\n3,4\n", 2, {2, 2}},
        {"a short line", "a,b,c\n1,2,3\n4,5\n6,7,8\n", 3, {3, 3, 3}},
        {"a long line", "a,b\n1,2\n3,4,5\n", 2, {2, 2}},
        {"empty last field", "a,b\n1,\n2,3\n", 2, {2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = PathIn("hostile.csv");
        Spit(path, c.bytes);
        CDelimitedDataFile t;
        ASSERT_TRUE(t.ReadFile(path.c_str()));
        ASSERT_EQ(t.GetNumberOfVariables(), c.columns);
        for (int i = 0; i < c.columns; ++i)
            EXPECT_EQ(t.GetNumberOfSamples(i), c.samples[static_cast<std::size_t>(i)]);
    }

    CDelimitedDataFile t(READ_AS_STRING);
    Spit(PathIn("long.csv"), "a,b\n" + longField + ",2\n1,2,3\n");
    ASSERT_TRUE(t.ReadFile(PathIn("long.csv").c_str()));
    std::string s;
    t.GetString(0, 0, s);
    EXPECT_EQ(s, longField);
    t.GetString(1, 1, s);
    EXPECT_EQ(s, "2,3") << "the last column takes the rest of a long line";
}

// 79 kB that would read as 2000 columns of 60,000 rows: the empty lines leave every field out, and
// a table of gaps is not made of what the file does not hold. (That the refusal counts the gaps
// rather than walking them, and so takes a moment only, is a benchmark's figure; the bound here only
// tells a hang.)
TEST(DelimitedDataFile, LinesThatLeaveOutMoreFieldsThanTheFileHoldsAreRefused) {
    std::string header, full;
    for (int c = 0; c < 2000; ++c) {
        header += (c ? ",c" : "c") + std::to_string(c);
        full += c ? ",1" : "1";
    }
    const std::string path = PathIn("gaps.csv");
    Spit(path, header + "\n" + full + "\n" + std::string(60000, '\n') + full + "\n");
    CDelimitedDataFile t;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(t.ReadFile(path.c_str()), std::runtime_error);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(t.GetLastError(), CDelimitedDataFile::ErrorText(8));

    // As many left out as the file holds fields: read, the gaps holding their rows.
    Spit(path, "a,b,c\n1,2,3\n4\n5\n6,7,8\n");
    ASSERT_TRUE(t.ReadFile(path.c_str()));
    EXPECT_EQ(t.GetNumberOfSamples(2), 4);
    EXPECT_EQ(t.GetData(2, 3), 8.0);
    Spit(path, "a,b,c\n1,2,3\n4\n5\n6\n7\n6,7,8\n");
    EXPECT_THROW(t.ReadFile(path.c_str()), std::runtime_error);
}

TEST(DelimitedDataFile, HeaderAndFirstDataLineMustAgree) {
    const std::string path = PathIn("bad.csv");
    Spit(path, "a,b,c\n1,2\n");
    CDelimitedDataFile t;
    try {
        t.ReadFile(path.c_str());
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), CDelimitedDataFile::ErrorText(8));
    }
    EXPECT_EQ(t.GetLastError(), CDelimitedDataFile::ErrorText(8));
}

TEST(DelimitedDataFile, FailuresAreReported) {
    CDelimitedDataFile t;
    const std::string missing = PathIn("nothere.csv");
    EXPECT_FALSE(t.ReadFile(missing.c_str()));
    EXPECT_EQ(t.GetLastError(), "ERROR 0007: File not found!\nDetails: " + missing);

    // A folder cannot be written as a file.
    EXPECT_FALSE(TwoByTwo().WriteFile(testsupport::TestHome().string().c_str(), ","));

    t = TwoByTwo();
    EXPECT_EQ(t.GetData(5, 0), CDelimitedDataFile::kErrorValue);
    EXPECT_EQ(t.GetLastError(), "invalid vector<T> subscript");
    EXPECT_EQ(t.GetData("nope", 0), CDelimitedDataFile::kErrorValue);
    EXPECT_EQ(t.GetLastError(), CDelimitedDataFile::ErrorText(5));
    std::vector<double> v;
    EXPECT_EQ(t.GetVariable("nope", v), -1);
    EXPECT_FALSE(t.SetData(0, 9, 1.0));
    EXPECT_FALSE(t.RemoveVariable(2));
    EXPECT_TRUE(t.SetData(0, 1, 9.0));
    EXPECT_EQ(t.GetLastError(), "invalid vector<T> subscript") << "success leaves the error";
    t.Clear();
    EXPECT_EQ(t.GetLastError(), "");
}

// A short column used to abort writing half way; now its missing values are empty fields, and an
// empty field at the end of a column reads back as no value, wherever the column stands.
TEST(DelimitedDataFile, ShortColumnsStayShortOnARoundTrip) {
    CDelimitedDataFile t = TwoByTwo();
    ASSERT_TRUE(t.AddData(1, 8.0));
    const std::string path = PathIn("short.csv");
    ASSERT_TRUE(t.WriteFile(path.c_str(), ","));
    EXPECT_EQ(testsupport::ReadFile(path), "X1,Y1\r\n1,-3\r\n2.5,1e-07\r\n,8\r\n");
    CDelimitedDataFile back(path.c_str(), RF_READ_AS_DOUBLE);
    EXPECT_EQ(back.GetNumberOfSamples(0), 2) << "no 0.0 grows at the end of the first column";
    EXPECT_EQ(back.GetNumberOfSamples(1), 3);

    CDelimitedDataFile texts = MakeSingleColumnFile("A", std::vector<std::string>{"x"});
    texts += MakeSingleColumnFile("B", std::vector<std::string>{"p", "q"});
    ASSERT_TRUE(texts.WriteFile(path.c_str(), ";"));
    CDelimitedDataFile textsBack(READ_AS_STRING);
    textsBack.SetDelimiter(";");
    ASSERT_TRUE(textsBack.ReadFile(path.c_str()));
    EXPECT_EQ(textsBack.GetNumberOfSamples(0), 1);
    EXPECT_EQ(textsBack.GetNumberOfSamples(1), 2);

    // A gap inside a column keeps the rows below it in place.
    Spit(path, "a,b\n1,2\n,3\n4,5\n");
    CDelimitedDataFile gap(path.c_str(), RF_READ_AS_DOUBLE);
    ASSERT_EQ(gap.GetNumberOfSamples(0), 3);
    EXPECT_EQ(gap.GetData(0, 1), 0.0);
    EXPECT_EQ(gap.GetData(0, 2), 4.0);
}

// Numbers beyond the range of a double: a vanishing one is 0 (or the nearest value there is), never
// infinite; only a number too large is.
TEST(DelimitedDataFile, NumbersOutOfRangeKeepTheirNearestValue) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* field;
        double value;
        bool negative;
    } cases[] = {{"1e-400", 0.0, false},       {"-1e-400", 0.0, true}, {"1e-99999", 0.0, false},
                 {"4e-320", 4e-320, false},    {"1e400", inf, false},  {"-1e99999", -inf, true},
                 {"0.000001e-320", 0.0, false}};
    for (const auto& c : cases) {
        const double v = CDelimitedDataFile::ParseNumber(c.field);
        EXPECT_EQ(v, c.value) << c.field;
        EXPECT_EQ(std::signbit(v), c.negative) << c.field;
    }
}

// Number and text columns in one table left names without columns: writing read past the columns
// and an appending read wrote past them. What does not fit is refused with the table's own error,
// and the table stays as it was.
TEST(DelimitedDataFile, ColumnsOfTheOtherKindAreRefused) {
    const char* kNotString =
        "ERROR 0003: GetString() was called while the dwReadFlags was not READ_AS_STRING.";
    const char* kNotDouble =
        "ERROR 0004: GetData() was called while the dwReadFlags was not RF_READ_AS_DOUBLE.";
    const char* kHeaders = "ERROR 0008: The Number of Headers is different than the Number of Data Columns!";

    CDelimitedDataFile numbers = TwoByTwo();
    EXPECT_FALSE(numbers.AddVariable("T", std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(numbers.GetLastError(), kNotString);
    EXPECT_FALSE(numbers.AddVariable("T", "x", 2));
    EXPECT_EQ(numbers.GetNumberOfVariables(), 2);
    numbers += MakeSingleColumnFile("T", std::vector<std::string>{"a"});
    EXPECT_EQ(numbers.GetLastError(), kHeaders);
    EXPECT_EQ(numbers.GetNumberOfVariables(), 2);
    const std::string path = PathIn("mixed.csv");
    ASSERT_TRUE(numbers.WriteFile(path.c_str(), ","));
    EXPECT_EQ(testsupport::ReadFile(path), "X1,Y1\r\n1,-3\r\n2.5,1e-07\r\n");

    CDelimitedDataFile texts = MakeSingleColumnFile("T", std::vector<std::string>{"a"});
    EXPECT_FALSE(texts.AddVariable("N", std::vector<double>{1.0}));
    EXPECT_EQ(texts.GetLastError(), kNotDouble);
    EXPECT_FALSE(texts.AddVariable("N", 0.0, 3));

    // A table of numbers that is read on as texts, appending: its names have no text columns.
    CDelimitedDataFile switched = TwoByTwo();
    try {
        switched.ReadFile(path.c_str(), READ_AS_STRING | RF_APPEND_COLUMNS);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), kHeaders);
    }
    EXPECT_EQ(switched.GetLastError(), kHeaders);
    EXPECT_EQ(switched.GetNumberOfVariables(), 2);
    EXPECT_FALSE(switched.AddVariable("T", std::vector<std::string>{"a"}));
    EXPECT_EQ(switched.GetLastError(), kHeaders);
    EXPECT_FALSE(switched.RemoveVariable(0));
    // Written as it now reads (texts), the names stand over empty fields.
    ASSERT_TRUE(switched.WriteFile(path.c_str(), ","));
    EXPECT_EQ(testsupport::ReadFile(path), "X1,Y1\r\n");
    std::string s;
    EXPECT_EQ(switched.GetString(1, 0, s), -1);
}

TEST(DelimitedDataFile, RangesJoinsAndSingleColumns) {
    CDelimitedDataFile t = TwoByTwo() + MakeSingleColumnFile("Z", std::vector<double>{5, 6, 7});
    ASSERT_EQ(t.GetNumberOfVariables(), 3);
    EXPECT_EQ(t.GetMaxNumberOfSamples(), 3);

    const CDelimitedDataFile part(t(2, 2, 1, 1));  // columns 1..2, rows 1..2, given in either order
    ASSERT_EQ(part.GetNumberOfVariables(), 2);
    EXPECT_EQ(part.GetNumberOfSamples(0), 1) << "Y1 has no row 2";
    EXPECT_EQ(part.GetNumberOfSamples(1), 2);

    std::ostringstream out;
    out << t(1, 1, 2, 2);
    EXPECT_EQ(out.str(), "Y1,Z\r\n1e-07,6\r\n,7\r\n");

    EXPECT_THROW(CDelimitedDataFile(t(0, 0, 4, 0)), std::out_of_range);

    CDelimitedDataFile texts = MakeSingleColumnFile("T", std::vector<std::string>{"x"});
    EXPECT_EQ(texts.GetReadFlags(), READ_AS_STRING);
    EXPECT_TRUE(texts.AddData(0, "y"));
    EXPECT_TRUE(texts.RemoveVariable(0));
    EXPECT_EQ(texts.GetNumberOfVariables(), 0);
}
