// The pass/fail judgement of a run against lower and upper limits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measurement/IoNioValidation.h"

namespace {

// Fills only the per-channel maxima, the values Execute compares with the limits; the other arrays
// stay as constructed.
ChannelValueArrays Maxima(double a, double b, double c, double d) {
    ChannelValueArrays v;
    v.adMax = {a, b, c, d};
    return v;
}

}  // namespace

TEST(IoNioValidation, ResultTable) {
    const ChannelValueArrays values = Maxima(1.5, 20.0, -3.0, 7.25);
    struct Case {
        const char* name;
        int index1, index2;
        // The four texts are the lower and upper limit of measurand 1, then those of measurand 2;
        // an empty text sets no limit.
        IoNioLimitTexts limits;
        // One flag per measurand, 1 for pass and 0 for fail. In "above the upper limit", for
        // example, channel 0's maximum 1.5 is above 1.49, so measurand 1 fails, while 20 is below
        // 100, so measurand 2 passes.
        IoNioResult expected;
        int messages;
    };
    for (const Case& c : {
             Case{"no measurand selected", -1, -1, {"1", "2", "3", "4"}, {1, 1}, 0},
             Case{"empty limits pass everything", 0, 1, {"", "", "", ""}, {1, 1}, 0},
             Case{"inside both", 0, 1, {"1", "2", "19", "21"}, {1, 1}, 0},
             Case{"equal to the limits passes", 0, 1, {"1,5", "1.5", "20", "20"}, {1, 1}, 0},
             Case{"decimal comma read as 1.5", 0, -1, {"1,6", "", "", ""}, {0, 1}, 0},
             Case{"above the upper limit", 0, 1, {"", "1.49", "", "100"}, {0, 1}, 0},
             Case{"below the lower limit", 0, 1, {"", "", "20.001", ""}, {1, 0}, 0},
             Case{"only the upper limit set", 2, 3, {"", "-3", "", "7,2"}, {1, 0}, 0},
             Case{"negative lower limit", 2, -1, {"-2,5", "", "", ""}, {0, 1}, 0},
             Case{"blanks around a number", 3, -1, {" 7 ", " 8\t", "", ""}, {1, 1}, 0},
             Case{"exponent form", 1, -1, {"1e1", "2.5E+1", "", ""}, {1, 1}, 0},
             Case{"a limit that is not a number is left out", 0, 1, {"abc", "1", "", "x20"}, {0, 1}, 2},
             Case{"not a number, rest decides", 0, -1, {"1.5kg", "2", "", ""}, {1, 1}, 1},
             Case{"measurand that names no channel passes, said per limit",
                  4,
                  1,
                  {"100", "", "", "1"},
                  {1, 0},
                  2},
         }) {
        std::vector<std::string> shown;
        IoNioPublished published;
        // Starting from {7, 7} shows that Execute writes both flags of the result passed in, and
        // that it also returns them.
        IoNioResult result{7, 7};
        const CValidation_IO_NIO validation;
        const IoNioResult returned =
            validation.Execute(result, values, c.index1, c.index2, c.limits, 0, published,
                               [&](const std::string& t) { shown.push_back(t); });
        EXPECT_EQ(returned, c.expected) << c.name;
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_EQ(static_cast<int>(shown.size()), c.messages) << c.name;
        // The indices are published exactly as given, including -1 and an index that names no
        // channel.
        EXPECT_EQ(published.nIndex1, c.index1) << c.name;
        EXPECT_EQ(published.nIndex2, c.index2) << c.name;
    }
}

TEST(IoNioValidation, PublishesTestedValuesAndMessages) {
    const ChannelValueArrays values = Maxima(1.0, 2.0, 3.0, 4.0);
    std::vector<std::string> shown;
    IoNioPublished published;
    IoNioResult result;
    const CValidation_IO_NIO validation;
    validation.Execute(result, values, 3, 5, {"", "", "", "1"}, 0, published,
                       [&](const std::string& t) { shown.push_back(t); });
    EXPECT_EQ(published.dValue1, 4.0);
    // Measurand 2 has index 5, beyond the four channels.
    EXPECT_EQ(published.dValue2, 0.0);  // no channel behind measurand 2
    // Once per limit of the measurand that names no channel.
    ASSERT_EQ(shown.size(), 2u);
    // The message is the same for both limits; only the first is compared.
    EXPECT_EQ(shown[0], "one of measurands for IO/NIO Control cannot be defined");

    shown.clear();
    validation.Execute(result, values, 0, -1, {"1", "nope", "", ""}, 0, published,
                       [&](const std::string& t) { shown.push_back(t); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "IO/NIO check: this limit is not a number and was not checked: \"nope\"");
    // Channel 0's maximum 1.0 equals its lower limit, so measurand 1 passes once the unreadable
    // upper limit is left out.
    EXPECT_EQ(result, (IoNioResult{1, 1}));
}

TEST(IoNioValidation, ReservedArgumentMustBeZero) {
    const ChannelValueArrays values = Maxima(1.0, 2.0, 3.0, 4.0);
    std::vector<std::string> shown;
    IoNioPublished published;
    IoNioResult result;
    const CValidation_IO_NIO validation;
    // A nonzero sixth argument with a measurand selected fails both measurands and reports one
    // message, whatever the limits say.
    EXPECT_EQ(validation.Execute(result, values, 0, 1, {"", "", "", ""}, 1, published,
                                 [&](const std::string& t) { shown.push_back(t); }),
              (IoNioResult{0, 0}));
    ASSERT_EQ(shown, std::vector<std::string>{"improper call of CValidation_IO_NIO.Execute()"});
    // Without a measurand nothing is judged, so the call is not questioned.
    shown.clear();
    EXPECT_EQ(validation.Execute(result, values, -1, -1, {"", "", "", ""}, 1, published,
                                 [&](const std::string& t) { shown.push_back(t); }),
              (IoNioResult{1, 1}));
    EXPECT_TRUE(shown.empty());
}

TEST(IoNioValidation, RisingStopTriggerTakesTheMaximumBeforeTheLastMinimum) {
    ChannelValueArrays values = Maxima(50.0, 60.0, 70.0, 80.0);
    // The second set of maxima, the values PrepareValues may take for a trigger source channel.
    values.adMaxCopy = {5.0, 6.0, 7.0, 8.0};
    struct Case {
        int ports, source, direction;
        std::array<double, 4> max;
    };
    for (const Case& c : {
             Case{1, 1, 0, {5.0, 60.0, 70.0, 80.0}},
             Case{1, 2, 0, {50.0, 6.0, 70.0, 80.0}},
             Case{1, 3, 0, {50.0, 60.0, 70.0, 80.0}},  // one sensor: no channel C source
             Case{2, 3, 0, {50.0, 60.0, 7.0, 80.0}},
             Case{2, 4, 0, {50.0, 60.0, 70.0, 8.0}},
             Case{1, 1, 1, {50.0, 60.0, 70.0, 80.0}},  // falling stop: the peak stays
             Case{1, 5, 0, {50.0, 60.0, 70.0, 80.0}},
             Case{1, 0, 0, {50.0, 60.0, 70.0, 80.0}},
         }) {
        // All cases share one values object, and each expects only its own channel changed, so a
        // call leaves the object's maxima as they were. Sources 1 to 4 address channels A to D,
        // and C and D only with two ports. Only direction 0 swaps a maximum; source 0 and source 5
        // change nothing.
        EXPECT_EQ(CValidation_IO_NIO::PrepareValues(values, c.ports, c.source, c.direction).adMax, c.max)
            << c.ports << " " << c.source << " " << c.direction;
    }
}
