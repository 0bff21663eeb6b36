// The link's errors leave through the sink its owner gives; the link alone needs nothing above it.
#include "BareLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tessora::test::BareLink;

namespace {

struct Reported {
    int number = 0;
    std::string text;
    std::vector<std::string> parameters;
};

// The sink keeps a reference to reports and its own copy of answer, so the vector must exist for
// as long as the link can still report.
void CollectInto(BareLink& link, std::vector<Reported>& reports, int answer)
{
    link.p.ErrorSink = [&reports, answer](int number, const char* text, const char** parameters) {
        Reported r{number, text, {}};
        // The list ends at its null entry, and a null array leaves parameters empty. The texts are
        // copied into strings, so a report can be checked after the call that made it has
        // returned.
        for (const char** q = parameters; q && *q; ++q)
            r.parameters.emplace_back(*q);
        reports.push_back(r);
        return answer;
    };
}

} // namespace

TEST(LinkErrorSink, ReportsGoToTheSinkWithTheirParametersAndItsAnswer)
{
    BareLink link;
    std::vector<Reported> reports;
    CollectInto(link, reports, 7);
    // The closing nullptr ends the sink's loop; without it the loop would run past the array.
    const char* parameters[] = {"one", "two", nullptr};
    // The 7 differs from the 1 answered without a sink, so it can only have come from the lambda.
    // The text arrives with its %s marks unfilled.
    EXPECT_EQ(link.p.ReportError(0x1234, "Error: %s and %s.\n", parameters), 7);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].number, 0x1234);
    EXPECT_EQ(reports[0].text, "Error: %s and %s.\n");
    EXPECT_EQ(reports[0].parameters, (std::vector<std::string>{"one", "two"}));
}

TEST(LinkErrorSink, ALogThatCannotBeOpenedIsReportedThroughTheSink)
{
    BareLink link;
    std::vector<Reported> reports;
    CollectInto(link, reports, 1);
    const std::int32_t logCommands = 1;
    const std::string folder = ::testing::TempDir() + "/no-such-folder-for-the-log";
    // Shared takes pointers, so logCommands and folder must outlive the WriteDebugLog call.
    link.p.Shared.LogCommands = &logCommands;
    link.p.Shared.LogFolder = folder.c_str();
    link.p.WriteDebugLog("GV\r");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].number, 0x1102);
    ASSERT_EQ(reports[0].parameters.size(), 2u);
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // check and leaves the rest of the log's name open.
    EXPECT_EQ(reports[0].parameters[0].rfind(folder + "/debug__", 0), 0u) << reports[0].parameters[0];
}

TEST(LinkErrorSink, WithoutASinkAReportIsStillAnsweredAsShown)
{
    BareLink link;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(link.p.ReportError(0x1102, "Error: no sink.\n", nullptr), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Warning: 0x1102 Error: no sink.\n");
}
