/*
 * Pins down how JSON objects are read into plain structs and written back. A struct takes part
 * through VisitFields, which passes each key and a reference to its member to the visitor it is
 * given. FromJson gives back either a filled struct or an empty result, and a single bad value
 * empties the whole result.
 */
#include "platform/net/json_record.h"

#include <gtest/gtest.h>

namespace {

struct Record {
    int count = 0;
    float ratio = 0.0f;
    bool flag = false;
    std::string name;
    template <class V>
    void VisitFields(V&& v) {
        v("count", count);
        v("ratio", ratio);
        v("flag", flag);
        v("name", name);
    }
};

// A 64-bit field has its own struct because its limits lie where doubles no longer hold every
// whole number.
struct Wide {
    int64_t big = 0;
    template <class V>
    void VisitFields(V&& v) {
        v("big", big);
    }
};

TEST(JsonRecord, FillsFieldsByExactKeyAndIgnoresTheRest) {
    auto r = eng::FromJson<Record>(R"({"count": 7, "Count": 99, "ratio": 0.5, "flag": true, "name": "x", "extra": [1, {"a": 2}]})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->count, 7);
    EXPECT_FLOAT_EQ(r->ratio, 0.5f);
    EXPECT_TRUE(r->flag);
    EXPECT_EQ(r->name, "x");
}

TEST(JsonRecord, MissingKeysKeepZeroValues) {
    // A null under a known key counts as missing, whereas a value of the wrong type fails the
    // read.
    auto r = eng::FromJson<Record>(R"({"NAME": "ignored", "name": null})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->count, 0);
    EXPECT_EQ(r->ratio, 0.0f);
    EXPECT_FALSE(r->flag);
    EXPECT_EQ(r->name, "");
}

TEST(JsonRecord, UnreadableTextGivesNone) {
    // Three kinds of failure: broken syntax, valid JSON that is not an object, and a value its
    // field cannot take, such as 3000000000 for an int that ends at 2147483647.
    for (const char* text : {"", "{", R"({"count": 7)", "garbage", "[1, 2]", "\"text\"", "null", "42",
                             R"({"count": "7"})", R"({"count": 7.5})", R"({"count": 3000000000})",
                             R"({"flag": 1})", R"({"name": 5})", R"({"ratio": "x"})",
                             R"({"ratio": 20e3333})", R"({"count": -1e999})"}) {  // past a double
        SCOPED_TRACE(text);
        EXPECT_FALSE(eng::FromJson<Record>(text));
    }
    auto whole = eng::FromJson<Record>(R"({"count": 7.0})");  // a whole number written with a fraction
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->count, 7);
}

TEST(JsonRecord, NumbersOutsideTheFieldsRangeGiveNone) {
    // 2^63 written with a fraction is one past the largest 64-bit value.
    for (const char* text : {R"({"big": 9223372036854775808.0})", R"({"big": 1e19})", R"({"big": -1e19})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(eng::FromJson<Wide>(text));
    }
    // -2^63 is exact as a double and fits, so the lower bound is inclusive while +2^63 is already
    // out.
    auto lowest = eng::FromJson<Wide>(R"({"big": -9223372036854775808.0})");
    ASSERT_TRUE(lowest);
    EXPECT_EQ(lowest->big, INT64_MIN);
    // Both are finite doubles but exceed a float's largest value, about 3.4e38.
    for (const char* text : {R"({"ratio": 1e300})", R"({"ratio": -1e39})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(eng::FromJson<Record>(text));
    }
    auto largest = eng::FromJson<Record>(R"({"ratio": 3.0e38})");
    ASSERT_TRUE(largest);
    EXPECT_FLOAT_EQ(largest->ratio, 3.0e38f);
}

TEST(JsonRecord, WriterAndReaderAgree) {
    Record in{-3, 0.25f, true, "a \"quoted\" name\n"};
    std::string text = eng::ToJson(in);
    // Keys come out in the order VisitFields names them.
    EXPECT_EQ(text, R"({"count":-3,"ratio":0.25,"flag":true,"name":"a \"quoted\" name\n"})");
    auto out = eng::FromJson<Record>(text);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->count, -3);
    EXPECT_EQ(out->name, in.name);
}

}  // namespace
