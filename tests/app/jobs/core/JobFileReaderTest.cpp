// The job-file reader that the program and the report library share: what a version-4 file's
// elements give, where the callers' rules end the reading, and the target parsed with the
// properties that stand before it.
#include "jobcore/JobFileReader.h"

#include "kandrel/library.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

class JobFileReader : public testing::Test {
protected:
    // The library is initialised once for the suite, and only if nothing in this process has done
    // so already.
    static void SetUpTestSuite()
    {
        if (!Zudiruv_Get_s_bLibraryInitialized())
            Zudiruv_InitLibrary_d(1);
    }

    // Serves as the header rule: turns the properties read so far into one element per line, such
    // as <VLTSettingsFile>Tolerances/t.xml</VLTSettingsFile>. Values are written as they are,
    // without escaping.
    static std::string header(const jobcore::Properties& properties)
    {
        std::string text;
        for (const auto& [name, value] : properties)
            text += "<" + name + ">" + value + "</" + name + ">\n";
        return text;
    }
};

// The version line is what makes the text acceptable as a target. The tab before the 5 is
// deliberate: the number is read properly only if tabs are dropped.
const char* const Target = "Zudiruv_xy_version=4\r\nPatches_X=\t5\r\nPatches_Y=3\r\n";

TEST_F(JobFileReader, ElementTextsAsTheWriterKeepsThem)
{
    struct Case {
        const char* element;
        const char* text;
    };
    // Line ends become a single line feed, text of nested elements is joined in while comments are
    // left out, and blanks are kept around text but dropped when there is nothing else.
    const Case cases[] = {
        {"<Note>a &amp; b &lt;c&gt;</Note>", "a & b <c>"},
        {"<Note>line 1\r\nline 2</Note>", "line 1\nline 2"},
        {"<Note><![CDATA[x<y]]></Note>", "x<y"},
        {"<Note>a<b>nested</b>c<!-- no text -->d</Note>", "anestedcd"},
        {"<Note>  padded  </Note>", "  padded  "},
        {"<Note>   </Note>", ""},
        {"<Note/>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        const std::string file = std::string("<Job><Type>eChartJob</Type>") + c.element + "<ZudiruvTarget>" + Target
                                 + "</ZudiruvTarget></Job>";
        const jobcore::Version4Job job = jobcore::readVersion4(file, {});
        ASSERT_EQ(job.end, jobcore::Version4Job::End::Read);
        const std::string* note = jobcore::findValue(job.properties, "Note");
        // An empty element must still give a property, with an empty value, rather than none.
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(*note, c.text);
    }
}

TEST_F(JobFileReader, TheCallersRulesDecideWhereTheReadingEnds)
{
    using End = jobcore::Version4Job::End;
    // Accepts one job type and stops at a target that is refused; the default rules below take any
    // type and read on.
    jobcore::Version4Rules onlyOutputControl;
    onlyOutputControl.acceptType = [](const std::string& type) { return type == "eVLTJob"; };
    onlyOutputControl.refusedTargetEnds = true;
    const jobcore::Version4Rules anyJob;
    struct Case {
        const char* what;
        std::string file;
        // Only a reference is held, so both rule objects are declared before the table and outlive
        // it.
        const jobcore::Version4Rules& rules;
        End end;
        bool target;
    };
    // The refused type stops the reading before the target, so there is no record. A job without a
    // Type element is not refused and gets as far as its target, and a refused target still leaves
    // a record. Another root element is read to its end but yields nothing.
    const Case cases[] = {
        {"no XML", "<Job><Type>eVLTJob</Type>", anyJob, End::NotXml, false},
        {"any type", std::string("<Job><Type>eSpotJob</Type><ZudiruvTarget>") + Target + "</ZudiruvTarget></Job>",
         anyJob, End::Read, true},
        {"a refused type", std::string("<Job><Type>eChartJob</Type><ZudiruvTarget>") + Target + "</ZudiruvTarget></Job>",
         onlyOutputControl, End::TypeRefused, false},
        {"an empty target", "<Job><Type>eVLTJob</Type><ZudiruvTarget/><Later>x</Later></Job>", anyJob,
         End::EmptyTarget, false},
        {"a target without version line", "<Job><ZudiruvTarget>Patches_X=5</ZudiruvTarget></Job>", onlyOutputControl,
         End::TargetRefused, true},
        {"the same, read on", "<Job><ZudiruvTarget>Patches_X=5</ZudiruvTarget></Job>", anyJob, End::Read, true},
        {"another root", std::string("<Other><ZudiruvTarget>") + Target + "</ZudiruvTarget></Other>", anyJob, End::Read,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const jobcore::Version4Job job = jobcore::readVersion4(c.file, c.rules);
        EXPECT_EQ(job.end, c.end);
        EXPECT_EQ(job.target != nullptr, c.target);
        EXPECT_EQ(jobcore::findValue(job.properties, "Later"), nullptr) << "nothing is read after the end";
    }
}

TEST_F(JobFileReader, PropertiesBeforeTheTargetReachItsRecordAndTheRestIsKept)
{
    jobcore::Version4Rules rules;
    rules.header = header;
    // Keeps the cloud settings out of the properties; the second reading below turns this off and
    // finds them there.
    rules.cloudSettingsApart = true;
    // The order of the elements matters: the settings file stands before the target and so reaches
    // its record through the header, while JobName comes after and is merely kept as a property.
    const std::string file = std::string("<Job>\n <Type>eVLTJob</Type>\n <VLTSettingsFile>Tolerances/t.xml</VLTSettingsFile>\n")
                             + " <deltaE>1</deltaE>\n <deltaE>2</deltaE>\n <ZudiruvTarget>" + Target + "</ZudiruvTarget>\n"
                             + " <CommandList>MEASURE\r\nWAIT 2\n</CommandList>\n <CommandList>HOME\n</CommandList>\n"
                             + " <CloudSettings>Inspector=Instrument\nTarget=T1\n</CloudSettings>\n"
                             + " <JobName>After</JobName>\n</Job>\n";
    const jobcore::Version4Job job = jobcore::readVersion4(file, rules);
    ASSERT_EQ(job.end, jobcore::Version4Job::End::Read);
    ASSERT_TRUE(job.target);
    EXPECT_EQ(job.target->Patches_X, 5) << "tabs are dropped from the target text";
    EXPECT_EQ(job.target->Patches_Y, 3);
    EXPECT_STREQ(job.target->Control_Settings_File, "Tolerances/t.xml");
    EXPECT_EQ(job.target->Row_Table, nullptr) << "a job's record holds no rows";
    EXPECT_EQ(job.type, "eVLTJob");
    // Type, VLTSettingsFile, deltaE twice and JobName make five; the target, the command lists and
    // the cloud settings are held apart.
    ASSERT_EQ(job.properties.size(), 5u);
    EXPECT_EQ(job.properties[0], jobcore::Property("Type", "eVLTJob"));
    EXPECT_EQ(*jobcore::findValue(job.properties, "deltaE"), "1") << "a repeated name gives two pairs, the first wins";
    EXPECT_EQ(job.properties.back(), jobcore::Property("JobName", "After"));
    ASSERT_TRUE(job.commandList);
    // The two CommandList elements are joined into one list. Both kinds of line end separate
    // commands, and the final one adds no empty command.
    EXPECT_EQ(*job.commandList, (std::vector<std::string>{"MEASURE", "WAIT 2", "HOME"}));
    EXPECT_EQ(job.cloudSettings, "Inspector=Instrument\nTarget=T1\n");

    rules.cloudSettingsApart = false;
    const jobcore::Version4Job asProperty = jobcore::readVersion4(file, rules);
    EXPECT_FALSE(asProperty.cloudSettings);
    EXPECT_NE(jobcore::findValue(asProperty.properties, "CloudSettings"), nullptr);
}

// The target text reaches the device library without a folder to write in: a temporary folder that
// is missing is no fault of the job's.
TEST_F(JobFileReader, ATargetIsReadWithoutATemporaryFolder)
{
    const char* before = std::getenv("TMPDIR");
    // The text is copied before the variable is changed, as setenv may invalidate the pointer
    // getenv returned; afterwards the pointer is only compared with null.
    const std::string kept = before ? before : "";
    ::setenv("TMPDIR", "/nonexistent/tessora-no-such-folder", 1);
    const jobcore::ParsedTarget text = jobcore::parseTargetText("", Target);
    const jobcore::ParsedTarget file = jobcore::parseTargetFile(Target, "Chart 1.v2");
    // Restored before the checks, so that a failing assertion cannot leave the folder set for
    // later tests. A variable that was not set is removed again instead of being set to an empty
    // text.
    before ? ::setenv("TMPDIR", kept.c_str(), 1) : ::unsetenv("TMPDIR");
    for (const jobcore::ParsedTarget* parsed : {&text, &file}) {
        ASSERT_TRUE(parsed->record);
        EXPECT_TRUE(parsed->parsed);
        EXPECT_EQ(parsed->failure, "");
        EXPECT_EQ(parsed->record->Patches_X, 5);
    }
    EXPECT_STREQ(file.record->Job_Name, "Chart 1.v2") << "named after the job, as the library names a file's";
    EXPECT_FALSE(jobcore::parseTargetFile("Patches_X=5\r\n", "x").parsed) << "no version line";
}

// When the system keeps the text from the device library (here: a limit on the size of a file a
// process writes, which the file in memory is held to as well), the reading says so with the
// system's reason instead of taking the library's defaults for a job of its own.
TEST_F(JobFileReader, ATextTheSystemKeepsFromTheLibraryIsToldApart)
{
    rlimit limit = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Only the soft limit is lowered; the hard limit stays, so the process can raise the soft one
    // again without special rights.
    rlimit tiny = limit;
    // Eight bytes are fewer than the target text has, so writing it cannot be completed.
    tiny.rlim_cur = 8;
    // Writing past the limit raises this signal, whose default action ends the process. Ignored,
    // it lets the write fail with the error "File too large" that the check below expects.
    const sighandler_t previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const jobcore::ParsedTarget parsed = jobcore::parseTargetText("", Target);
    const jobcore::Version4Job job = jobcore::readVersion4(std::string("<Job><ZudiruvTarget>") + Target + "</ZudiruvTarget>"
                                                           "<Later>x</Later></Job>", {});
    // Lifted before the results are checked, because the limit holds for the whole process, the
    // test's own output to a file included.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(parsed.parsed);
    EXPECT_EQ(parsed.failure, "the job's target text could not be put in memory: File too large");
    EXPECT_EQ(job.end, jobcore::Version4Job::End::TargetUnread);
    EXPECT_EQ(job.failure, parsed.failure);
    // Failing to hand over the text ends the reading at the target, so the element behind it is
    // not taken in.
    EXPECT_EQ(jobcore::findValue(job.properties, "Later"), nullptr);
}

} // namespace
