// Every reader of a number text against one table of inputs, under a C locale with
// a decimal comma: what each accepts is its own rule (stored floats take grouping
// in threes, the German device format reads "0,5"), never the process locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "persistence/string_extensions.h"
#include "platform/core/settings.h"
#include "tools/command_line.h"
#include "headless/level_script.h"

namespace {

using Vantorel::CommonTools::NumberFormat;
using Vantorel::CommonTools::StringExtensions;

using Reader = std::function<double(const std::string&)>;  // throws when it refuses

// Runs one table of texts through eight number readers while the process locale writes decimals
// with a comma. Readers() wraps each reader in the same shape, text in and double out with an
// exception for a refusal, so that a single loop can compare them all. The fixture switches the
// locale before a test and restores it afterwards, and skips the test where no German locale is
// installed. A second test writes numbers as text and reads them back in both device formats.
NumberFormat German() {
    NumberFormat f;
    f.decimalSeparator = ",";
    f.groupSeparator = ".";
    return f;
}

struct NamedReader {
    const char* name;
    Reader read;
};

// The order here is the order of the columns in each Row, so a new reader also needs a new value
// in every row.
std::vector<NamedReader> Readers() {
    return {
        {"stored int", [](const std::string& t) { return double(StringExtensions::ToInt(t, NumberFormat::Invariant())); }},
        {"stored float", [](const std::string& t) { return double(StringExtensions::ToFloat(t, NumberFormat::Invariant())); }},
        {"stored float, German device", [](const std::string& t) { return double(StringExtensions::ToFloat(t, German())); }},
        {"option, whole number",
         [](const std::string& t) { return double(tools::ReadWholeNumberOption("tarnwick", "--n", t, -100, 1LL << 40, 1LL << 40)); }},
        {"option, number", [](const std::string& t) {
             return tools::ReadDecimalOption("tarnwick", "--x", t, -1e9, false, std::numeric_limits<double>::infinity());
         }},
        {"setting, int", [](const std::string& t) {
             // A fresh Settings for each text keeps an earlier row's value out. The refusal has to
             // be an exception: falling back to the default would come back as 0 and fail a row
             // that expects X.
             eng::Settings s;
             s.Set("n", t);
             return double(s.GetInt("n", 0));
         }},
        {"setting, float", [](const std::string& t) {
             eng::Settings s;
             s.Set("x", t);
             return double(s.GetFloat("x", 0.0f));
         }},
        {"script time", [](const std::string& t) {
             // The text is pasted into a statement, so ' 7' only adds a second space after 'at'
             // and still reads as 7, while an empty text leaves 'pause' where the time belongs.
             return LevelScript::Parse("at " + t + " pause\nuntil win\n", "s.txt").actions.at(0).at;
         }},
    };
}

// NaN compares unequal even to itself, so the loop has to look for it with std::isnan, not with
// ==.
constexpr double X = std::numeric_limits<double>::quiet_NaN();  // refused

struct Row {
    std::string text;
    std::vector<double> values;  // one per reader, in the order of Readers()
};

class NumberReadersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string because a later setlocale call may overwrite the text this pointer
        // leads to. It is saved before anything can skip, since TearDown runs after a skipped
        // SetUp too.
        saved_ = std::setlocale(LC_ALL, nullptr);
        // Systems spell the same locale differently; setlocale returns null for an unknown name
        // and leaves the locale as it was.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"})
            if (std::setlocale(LC_ALL, name)) return;
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup.sh makes it)";
    }
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_F(NumberReadersTest, EachReaderAcceptsItsOwnFormsAndRefusesTheRest) {
    //          stored int, float, German | option whole, number | setting int, float | script time
    const std::vector<Row> table = {
        {"12", {12, 12, 12, 12, 12, 12, 12, 12}},
        {"-3", {-3, -3, -3, -3, -3, -3, -3, X}},
        {"0.5", {X, 0.5, X, X, 0.5, X, 0.5, 0.5}},
        {"0,5", {X, X, 0.5, X, X, X, X, X}},
        {"1,0,00", {X, X, X, X, X, X, X, X}},
        {"1.000,5", {X, X, 1000.5, X, X, X, X, X}},
        {"1,000", {X, 1000, 1, X, X, X, X, X}},
        {"1,000.5", {X, 1000.5, X, X, X, X, X, X}},
        {"12,345,678", {X, 12345678, X, X, X, X, X, X}},
        {"1,23", {X, X, 1.23, X, X, X, X, X}},
        {"0,500", {X, X, 0.5, X, X, X, X, X}},
        {"1e3", {X, 1000, 1000, X, 1000, X, 1000, 1000}},
        {" 7", {7, 7, 7, X, X, X, X, 7}},
        {"+2", {2, 2, 2, X, X, X, X, X}},
        {"0x10", {X, X, X, X, X, X, X, X}},
        {"1_000", {X, X, X, X, X, X, X, X}},
        {"inf", {X, X, X, X, X, X, X, X}},
        {"", {X, X, X, X, X, X, X, X}},
    };
    const std::vector<NamedReader> readers = Readers();
    for (const Row& row : table) {
        // Without a value for each reader, the index below would run past the row.
        ASSERT_EQ(row.values.size(), readers.size()) << row.text;
        for (size_t i = 0; i < readers.size(); ++i) {
            // Stays empty when the reader throws, which keeps a refusal apart from a reader that
            // returns 0.
            std::optional<double> got;
            try {
                got = readers[i].read(row.text);
            } catch (const std::exception&) {
            }
            const double want = row.values[i];
            if (std::isnan(want)) {
                EXPECT_FALSE(got) << readers[i].name << " took '" << row.text << "' as " << *got;
            } else {
                ASSERT_TRUE(got) << readers[i].name << " refused '" << row.text << "'";
                // The tolerance is relative above 1 and absolute below it: about 0.001 for 1000.5
                // but 0.000001 for 0.5, since some readers go through float.
                EXPECT_NEAR(*got, want, 1e-6 * std::max(1.0, std::fabs(want))) << readers[i].name << ": '" << row.text << "'";
            }
        }
    }
}

// What the game writes it reads back in either device format, whatever the process
// locale says: the stricter grouping rule never refuses a stored text.
TEST_F(NumberReadersTest, StoredTextsReadBack) {
    for (const NumberFormat& f : {NumberFormat::Invariant(), German()}) {
        for (float v : {0.5f, -1234.5f, 1e-5f, 1234567.0f, 12345678.0f, 1.0f / 3.0f}) {
            const std::string t = StringExtensions::ToText(v, f);
            const float back = StringExtensions::ToFloat(t, f);
            // The texts must agree exactly, but the values only to one part in a million, because
            // a text such as that of 1/3 may have dropped digits.
            EXPECT_EQ(StringExtensions::ToText(back, f), t);
            EXPECT_NEAR(back, v, std::fabs(v) * 1e-6f) << t;
        }
        // The last value is the smallest int, written as a subtraction because 2147483648 does not
        // fit an int.
        for (int v : {0, -5, 1000, 1234567, -2147483647 - 1})
            EXPECT_EQ(StringExtensions::ToInt(StringExtensions::ToText(v, f), f), v);
    }
}

}  // namespace
