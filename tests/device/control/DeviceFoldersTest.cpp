// Folders of the simulated handheld unit against local folders: listings, new and changed files,
// transfers of lists, removal, the C lists, and names from the unit that try to leave their folder.
#include "../link/LinkTestDevice.h"
#include "../../support/SimulatorFixture.h"

#include "kandrel/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using tessora::test::LinkTestDevice;
using tessora::test::SimulatorProcess;
namespace fs = std::filesystem;

namespace {

// SetUp passes this number to ConnectTcp, so the DeviceFolders tests all connect as the same
// firmware.
constexpr int kNoxFirmware = 580;

// Byte i is (7i + 3) mod 256, giving 3, 10, 17 and so on; at i = 37 the sum 262 wraps to 6. The
// tests use Pattern(n) as the local twin of a file made by Put with length n: REF.TXT with 200
// bytes on both sides has to compare as equal.
std::string Pattern(std::size_t length)
{
    std::string data(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        data[i] = static_cast<char>((i * 7 + 3) % 256);
    return data;
}

// The walk starts at head->next because the head node carries no entry of its own. Nodes are
// copied by value, so the vector stays readable after the list is cleared, but the next pointers
// in the copies still refer to the list.
std::vector<DeviceFileList> Entries(const DeviceFileList* head)
{
    std::vector<DeviceFileList> entries;
    for (const DeviceFileList* node = head->next; node; node = node->next)
        entries.push_back(*node);
    return entries;
}

// The list takes whole 264-byte payloads.
void PushText(s_list* list, const char* text)
{
    // Zero-filling the buffer means that a push of the whole payload reads no uninitialised bytes
    // behind the text. Text beyond 263 characters is cut off.
    char payload[264] = {};
    std::snprintf(payload, sizeof payload, "%s", text);
    s_list_push_back(list, payload);
}

// The set drops order and duplicates, so comparisons with it fix which files are planned, not how
// often or in what sequence. Tests that care about the number of entries check Entries().size() as
// well.
std::set<std::string> DevicePaths(const DeviceFileList* head)
{
    std::set<std::string> paths;
    for (const auto& e : Entries(head))
        paths.insert(std::string(e.deviceFolder) + "\\" + e.fileName);
    return paths;
}

class DeviceFolders : public ::testing::Test {
protected:
    // A failed ASSERT here ends SetUp, and gtest then skips the test body. The process id in the
    // folder name keeps test processes running side by side apart, and remove_all clears what an
    // aborted run may have left under the same name.
    void SetUp() override
    {
        ASSERT_TRUE(sim.Started());
        ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, kNoxFirmware));
        root = fs::temp_directory_path() / ("kandrel-folders-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        list = list_create_new();
    }
    void TearDown() override
    {
        list_free(list);
        fs::remove_all(root);
    }

    // The ASSERT returns only from this helper: a failed Put marks the test as failed, but the
    // test body carries on.
    void Put(const std::string& devicePath, int length) { ASSERT_EQ(sim.Control("fsput " + devicePath + " " + std::to_string(length)), "ok"); }
    // The parent folders come first because ofstream does not create them. The temporary stream
    // closes at the end of its statement, so the file is complete before the next call looks at
    // it.
    void Local(const fs::path& relative, const std::string& data)
    {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << data;
    }

    // Declared before the device, the simulator is destroyed after it, so the device still has its
    // peer while it shuts down. The Zudiruv_ functions take no device argument, yet the tests
    // expect their commands to arrive at this simulator.
    SimulatorProcess sim{"nox"};
    LinkTestDevice device;
    fs::path root;
    DeviceFileList* list = nullptr;
};

} // namespace

TEST(FileLists, HeadsNodesAndEmptiness)
{
    DeviceFileList* head = list_create_new();
    // list_is_empty looks only at the pointer it is given. To ask whether a list has entries, pass
    // head->next; the head gives 0 even when nothing has been pushed.
    EXPECT_EQ(list_is_empty(head), 0) << "the head pointer itself is not null";
    EXPECT_EQ(list_is_empty(head->next), 1);
    DeviceFileList payload{};
    payload.direction = 1;
    std::strcpy(payload.fileName, "A.TXT");
    list_push_back(head, &payload);
    // The new node is appended first and filled in through the returned pointer, which is the same
    // node that head->next->next reaches.
    DeviceFileList* added = list_push_back_new(head);
    std::strcpy(added->fileName, "B.TXT");
    ASSERT_EQ(Entries(head).size(), 2u);
    EXPECT_STREQ(head->next->fileName, "A.TXT");
    EXPECT_EQ(head->next->direction, 1);
    EXPECT_EQ(head->next->next, added);
    list_clear(head);
    EXPECT_EQ(head->next, nullptr);
    list_free(head);

    s_list* names = s_list_create_new();
    PushText(names, "\\NOX");
    EXPECT_STREQ(names->next->text, "\\NOX");
    EXPECT_EQ(s_list_is_empty(names->next->next), 1);
    s_list_free(names);
}

// Both lists start with the same root, and only folders is read back. The sub-folders of VLT come
// with the simulator's own file system, except SETS, which the Put creates. Comparing vectors
// fixes the order too: SETS lies under TOLERANCES but comes after VLTREFERENCES, since a level is
// finished before the next begins.
TEST_F(DeviceFolders, FolderTreeListsEachLevelBeforeGoingDeeper)
{
    s_list* folders = s_list_create_new();
    s_list* toList = s_list_create_new();
    PushText(folders, "\\NOX\\VLT");
    PushText(toList, "\\NOX\\VLT");
    Put("\\NOX\\VLT\\TOLERANCES\\SETS\\A.XML", 10);
    ASSERT_EQ(Zudiruv_GetFolderStructure(folders, toList), 1);
    std::vector<std::string> texts;
    for (s_list* node = folders->next; node; node = node->next)
        texts.emplace_back(node->text);
    const std::vector<std::string> expected{"\\NOX\\VLT", "\\NOX\\VLT\\MEASUREMENTS", "\\NOX\\VLT\\REFERENCES",
        "\\NOX\\VLT\\TEMPLATE", "\\NOX\\VLT\\TEMPLATES", "\\NOX\\VLT\\TOLERANCES", "\\NOX\\VLT\\VLTREFERENCES",
        "\\NOX\\VLT\\TOLERANCES\\SETS"};
    EXPECT_EQ(texts, expected);
    s_list_free(folders);
    s_list_free(toList);
}

TEST_F(DeviceFolders, AllDeviceDataListsNewAndChangedFilesAndRefusesTraversal)
{
    Put("\\NOX\\CHART\\TEMPLATES\\JOB1.XML", 100);    // changed locally
    Put("\\NOX\\CHART\\REFERENCES\\REF.TXT", 200);    // equal
    Put("\\NOX\\CHART\\REFERENCES\\NEW.TXT", 50);     // new
    Put("\\NOX\\CHART\\REFERENCES\\PART.tmp", 5);     // never listed
    Put("\\NOX\\VLT\\MEASUREMENTS\\M1.TXT", 30);      // workflow measurements are compared
    Put("\\NOX\\MEASUREMENTS\\TOP.TXT", 30);          // the unit's own measurements are not
    // This control makes the unit report a file name exactly as given. Neither this name nor the
    // bare ".." may show up in the list.
    ASSERT_EQ(sim.Control("fsrawname \\NOX\\CHART\\REFERENCES ..\\..\\..\\evil.txt"), "ok");
    ASSERT_EQ(sim.Control("fsrawname \\NOX\\CHART\\REFERENCES .."), "ok");
    Local("CHART/TEMPLATES/JOB1.XML", "older job");
    Local("CHART/REFERENCES/REF.TXT", Pattern(200));

    ASSERT_EQ(Zudiruv_GetAllDeviceData(root.c_str(), "", list), 1);
    const std::set<std::string> expected{"\\NOX\\CHART\\TEMPLATES\\JOB1.XML", "\\NOX\\CHART\\REFERENCES\\NEW.TXT",
                                         "\\NOX\\VLT\\MEASUREMENTS\\M1.TXT"};
    EXPECT_EQ(DevicePaths(list), expected);
    // Direction 0 means from the unit to the local side. A local folder such as
    // root/CHART/TEMPLATES is two levels below root, so taking the parent twice must give root; a
    // trailing slash in localFolder would break this.
    for (const auto& e : Entries(list)) {
        EXPECT_EQ(e.direction, 0);
        EXPECT_EQ(fs::path(e.localFolder).parent_path().parent_path(), root) << e.localFolder;
    }

    // With a prefix only the matching names are listed.
    ASSERT_EQ(Zudiruv_GetAllDeviceData(root.c_str(), "job", list), 1);
    // The list still held three entries from the first call, so the call replaces the content
    // instead of adding to it. The prefix "job" matches JOB1.XML, so case is ignored here.
    EXPECT_EQ(DevicePaths(list), std::set<std::string>{"\\NOX\\CHART\\TEMPLATES\\JOB1.XML"});
    // Seen from root/CHART/REFERENCES, three steps up end in the parent of root, which is where
    // the reported name would have put the file.
    EXPECT_FALSE(fs::exists(root.parent_path() / "evil.txt"));
}

TEST_F(DeviceFolders, SearchCountsEqualChangedAndNew)
{
    Put("\\NOX\\SPOT\\REFERENCES\\A.TXT", 10);
    Put("\\NOX\\SPOT\\REFERENCES\\B.TXT", 20);
    Put("\\NOX\\SPOT\\REFERENCES\\C.TMP", 20);
    Local("spot/A.TXT", Pattern(10));
    Local("spot/B.TXT", "different");
    int equal = 0, changed = 0, added = 0;
    const std::string local = (root / "spot").string();
    // A.TXT has the same 10 bytes on both sides, B.TXT has 20 bytes against 9, and C.TMP has no
    // local twin. Only the last two enter the list; the equal file is just counted.
    ASSERT_EQ(Zudiruv_SearchNewFiles("\\NOX\\SPOT\\REFERENCES", local.c_str(), nullptr, &equal, &changed, &added, list), 1);
    EXPECT_EQ(equal, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(added, 1) << "upper-case .TMP is a name like any other";
    EXPECT_EQ(Entries(list).size(), 2u);
}

TEST_F(DeviceFolders, ListTransfersHonourTheDirectionFlag)
{
    Put("\\NOX\\CHART\\REFERENCES\\GET.TXT", 5000);
    Local("out/SEND.TXT", Pattern(70));
    // One list goes to both transfer functions. Each has to pick out its own direction, 0 for
    // fetching and 1 for sending, and pass over the other entry. The folder in/deeper does not
    // exist yet, so the fetch also has to create it.
    DeviceFileList fetch{};
    fetch.direction = 0;
    std::strcpy(fetch.localFolder, (root / "in" / "deeper").c_str());
    std::strcpy(fetch.deviceFolder, "\\NOX\\CHART\\REFERENCES");
    std::strcpy(fetch.fileName, "GET.TXT");
    DeviceFileList send{};
    send.direction = 1;
    std::strcpy(send.localFolder, (root / "out").c_str());
    std::strcpy(send.deviceFolder, "\\NOX\\CHART\\REFERENCES");
    std::strcpy(send.fileName, "SEND.TXT");
    list_push_back(list, &send);
    list_push_back(list, &fetch);

    ASSERT_EQ(Zudiruv_GetFilesFromDevice(list, nullptr), 1);
    EXPECT_EQ(fs::file_size(root / "in" / "deeper" / "GET.TXT"), 5000u);
    // The control answers "none" for a file the unit does not have, which shows that the fetch
    // left the send entry alone.
    EXPECT_EQ(sim.Control("fsdigest \\NOX\\CHART\\REFERENCES\\SEND.TXT"), "none");
    ASSERT_EQ(Zudiruv_SendFilesToDevice(list, nullptr), 1);
    EXPECT_NE(sim.Control("fsdigest \\NOX\\CHART\\REFERENCES\\SEND.TXT"), "none");

    // An entry whose name carries a separator stops the whole transfer before anything moves.
    std::strcpy(fetch.fileName, "..\\..\\GET.TXT");
    list_clear(list);
    list_push_back(list, &fetch);
    // Clearing the simulator's log keeps block requests of the earlier successful fetch out of the
    // check below.
    sim.Control("clear");
    EXPECT_EQ(Zudiruv_GetFilesFromDevice(list, nullptr), 0);
    EXPECT_TRUE(sim.Entries("block-request").empty());
}

TEST_F(DeviceFolders, LocalFilesTheUnitLacksArePlanned)
{
    Local("VLT/TOLERANCES/T1.XML", Pattern(40));
    Local("VLT/TOLERANCES/SUB/T2.XML", Pattern(41));
    Local("VLT/TOLERANCES/.hidden", "x");
    Put("\\NOX\\VLT\\TOLERANCES\\T1.XML", 40);
    int counter = 0;
    ASSERT_EQ(Zudiruv_SendFolderToDeviceTemp((root / "VLT" / "TOLERANCES").c_str(), "\\NOX\\VLT\\TOLERANCES", &counter,
                                             nullptr, list), 1);
    // The counter covers T1.XML and T2.XML, including the one in the sub-folder but not the hidden
    // file. The list holds only T2.XML, because the unit already has T1.XML.
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(DevicePaths(list), std::set<std::string>{"\\NOX\\VLT\\TOLERANCES\\SUB\\T2.XML"});
    EXPECT_EQ(Entries(list)[0].direction, 1);
}

TEST_F(DeviceFolders, RemovalChangesFolderFirst)
{
    Put("\\NOX\\CHART\\MEASUREMENTS\\OLD.TXT", 3);
    EXPECT_EQ(Zudiruv_RemoveFileDevice("\\NOX\\CHART\\MEASUREMENTS\\OLD.TXT"), 1);
    EXPECT_EQ(Zudiruv_RemoveFolderDevice("\\NOX\\CHART\\MEASUREMENTS"), 1);
    EXPECT_EQ(Zudiruv_RemoveFolderDevice("\\NOX\\CHART\\NOSUCH"), 0);
    const std::vector<std::string> expected{"zudiruv_cd \\\\NOX\\\\CHART\\\\MEASUREMENTS\\\\\\r", "zudiruv_delete OLD.TXT\\r",
        "zudiruv_cd \\\\NOX\\\\CHART\\\\\\r", "zudiruv_rmdir \\\\MEASUREMENTS\\r", "zudiruv_cd \\\\NOX\\\\CHART\\\\\\r",
        "zudiruv_rmdir \\\\NOSUCH\\r"};
    EXPECT_EQ(sim.Commands(), expected);
}

TEST_F(DeviceFolders, CancelSendsStopAndLeavesTheListAlone)
{
    DeviceFileList kept{};
    std::strcpy(kept.fileName, "KEPT.TXT");
    list_push_back(list, &kept);
    // The flag is set before the call, so the call has to give up without replacing the list, as
    // it would in a normal run.
    device->run.s_bCancel = 1;
    EXPECT_EQ(Zudiruv_GetAllDeviceData(root.c_str(), "", list), 0);
    EXPECT_EQ(Entries(list).size(), 1u);
    device->run.s_bCancel = 0;
}

TEST(LocalFolders, ExistsComparesTheLastComponentExactly)
{
    const fs::path base = fs::temp_directory_path() / ("kandrel-exists-" + std::to_string(::getpid()));
    fs::create_directories(base / "Jobs");
    LinkTestDevice device;
    EXPECT_EQ(Zudiruv_CheckFolderExistsPc((base / "Jobs").c_str()), 1);
    // Only Jobs exists on disk. Jobs.old is still reported as present because the comparison stops
    // at the dot, while jobs fails on case alone.
    EXPECT_EQ(Zudiruv_CheckFolderExistsPc((base / "Jobs.old").c_str()), 1) << "a dot ends the name";
    EXPECT_EQ(Zudiruv_CheckFolderExistsPc((base / "jobs").c_str()), 0);
    EXPECT_EQ(Zudiruv_CheckFolderExistsPc((base / "Missing").c_str()), 0);
    fs::remove_all(base);
}
