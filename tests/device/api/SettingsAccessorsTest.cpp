// Every settings accessor, driven by the same table the accessors are generated from.
#include "kandrel/kandrel.h"

#include "object/DeviceConnectionInfo.h"
#include "object/DeviceField.h"
#include "object/Library.h"
#include "object/ZudiruvOperations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// Implemented in C, hence the C linkage. It answers 1 when the values written through the twins
// read back, and 0 otherwise.
extern "C" int SettingsRoundTripFromC(ZudiruvDevice device);

namespace {

// Two separate objects, so that a write meant for one can be checked for not having reached the
// other. `global` is the one the plain accessors work on.
struct Devices {
    std::unique_ptr<CZudiruvOperations> global;
    std::unique_ptr<CZudiruvOperations> other;
    int salt; // makes every field's test value distinct
};

// An accessor that a field lacks is passed as nullptr, whose type is std::nullptr_t. Testing the
// type at compile time lets `if constexpr` discard the calls that could not compile for it.
template <typename F>
constexpr bool Has = !std::is_null_pointer_v<F>;

// Int and Double fields: values written through one form are read through every form, the twin
// reaches only its own device, and a missing device reads the null value and stores nothing.
template <typename Member>
void CheckScalar(Devices& d, auto get, auto getD, auto set, auto setD, double nullValue)
{
    using T = typename Member::Type;
    // With salt 3 a double field gets 1003.25. For an int field T(1) / T(4) is integer division
    // and gives 0, so the value is 1003.
    const T first = static_cast<T>(1000 + d.salt) + T(1) / T(4);
    // Negative where `first` is positive, so the two devices can never agree by accident; salt 3
    // gives -2003.
    const T second = static_cast<T>(-2000 - d.salt);
    CZudiruvOperations& g = *d.global;
    CZudiruvOperations& o = *d.other;
    if constexpr (Has<decltype(set)>)
        set(first);
    else
        Member::Of(g) = first;
    // Looks at the field itself before the getter, so a setter and a getter that share the same
    // wrong field do not pass.
    EXPECT_EQ(Member::Of(g), first);
    EXPECT_EQ(get(), first);
    if constexpr (Has<decltype(getD)>) {
        EXPECT_EQ(getD(&g), first);
        // The value for a missing device depends on the getter's kind in the table: 1 for GetOne,
        // 0 for the others.
        EXPECT_EQ(getD(nullptr), static_cast<T>(nullValue));
    }
    if constexpr (Has<decltype(setD)>) {
        setD(second, &o);
        EXPECT_EQ(Member::Of(o), second);
        EXPECT_EQ(Member::Of(g), first);
        setD(second, nullptr);
    } else {
        // Without a twin setter the field is filled directly, so a twin getter can still be shown
        // to read its own device.
        Member::Of(o) = second;
    }
    if constexpr (Has<decltype(getD)>) {
        EXPECT_EQ(getD(&o), second);
    }
}

// Text, record and block fields are returned as their address inside the object.
template <typename Member>
void CheckAddress(Devices& d, auto get, auto getD, auto set, auto setD, double)
{
    // Compared as untyped addresses, because the address of a whole array or record has a
    // different type from the pointer the getter returns.
    const void* inGlobal = &Member::Of(*d.global);
    EXPECT_EQ(static_cast<const void*>(get()), inGlobal);
    EXPECT_EQ(static_cast<const void*>(getD(d.global.get())), inGlobal);
    EXPECT_EQ(static_cast<const void*>(getD(d.other.get())), &Member::Of(*d.other));
    EXPECT_EQ(getD(nullptr), nullptr);
    if constexpr (Has<decltype(set)>) {
        const std::string text = "text " + std::to_string(d.salt);
        set(text.c_str());
        EXPECT_STREQ(get(), text.c_str());
        setD("other", d.other.get());
        EXPECT_STREQ(getD(d.other.get()), "other");
        // The global text is read again after the twin's write, which shows that "other" went to
        // the other device alone.
        EXPECT_STREQ(get(), text.c_str());
        setD("none", nullptr);
    }
}

// Array fields of six doubles, whose getters return the element's address and whose setters take
// index and value.
template <typename Member>
void CheckIndexed(Devices& d, auto get, auto getD, auto set, auto setD, double)
{
    CZudiruvOperations& g = *d.global;
    for (int i = 0; i < 6; ++i) {
        set(i, d.salt + i / 8.0);
        // Eighths are exact in binary, so plain equality is enough: salt 2 and index 3 give 2.375,
        // while the other device gets -3.5.
        EXPECT_EQ(Member::Of(g)[i], d.salt + i / 8.0);
        EXPECT_EQ(get(i), &Member::Of(g)[i]);
        EXPECT_EQ(getD(i, &g), &Member::Of(g)[i]);
        setD(i, -i - 0.5, d.other.get());
        EXPECT_EQ(*getD(i, d.other.get()), -i - 0.5);
    }
    // Outside the array: no address, nothing stored.
    for (int i : {-1, 6, 1000}) {
        // Index 6 is the first one past the end and -1 the one just before the start.
        EXPECT_EQ(get(i), nullptr);
        EXPECT_EQ(getD(i, &g), nullptr);
        set(i, 1.0);
        setD(i, 1.0, &g);
    }
    EXPECT_EQ(getD(0, nullptr), nullptr);
}

// The first column of a settings row is pasted onto CHECK_ and so picks the check function; a new
// kind needs a line here.
#define CHECK_Int CheckScalar
#define CHECK_Double CheckScalar
#define CHECK_Text CheckAddress
#define CHECK_Record CheckAddress
#define CHECK_Block CheckAddress
#define CHECK_Indexed CheckIndexed
// Getter words that have a twin yield its address. GetPlain has none and yields nullptr, which Has
// then filters out.
#define TWIN_GET_Get(field) &Zudiruv_Get_##field##_d
#define TWIN_GET_GetOne(field) &Zudiruv_Get_##field##_d
#define TWIN_GET_GetInit(field) &Zudiruv_Get_##field##_d
#define TWIN_GET_GetPlain(field) nullptr
// What the twin getter must return for a null device, chosen by the same getter word.
#define NULL_VALUE_Get 0
#define NULL_VALUE_GetOne 1
#define NULL_VALUE_GetInit 0
#define NULL_VALUE_GetPlain 0
#define PLAIN_SET_Set(field) &Zudiruv_Set_##field
#define PLAIN_SET_SetInit(field) &Zudiruv_Set_##field
#define PLAIN_SET_SetPlain(field) &Zudiruv_Set_##field
// None marks a field without a setter; CheckScalar then writes the field directly instead.
#define PLAIN_SET_None(field) nullptr
#define TWIN_SET_Set(field) &Zudiruv_Set_##field##_d
#define TWIN_SET_SetInit(field) &Zudiruv_Set_##field##_d
// SetPlain fields have a plain setter but no twin.
#define TWIN_SET_SetPlain(field) nullptr
#define TWIN_SET_None(field) nullptr

// `field` serves as the failure trace, `check` runs the whole check for that one row.
struct Accessor {
    const char* field;
    std::function<void(Devices&)> check;
};

// Including the table with KANDREL_SETTING defined turns each row into one entry. An Int row with
// Get and Set for field X becomes CheckScalar on X with Zudiruv_Get_X, Zudiruv_Get_X_d,
// Zudiruv_Set_X, Zudiruv_Set_X_d and null value 0. Rows added to the table are thus tested without
// an edit here.
const std::vector<Accessor> Table = {
#define KANDREL_SETTING(kind, record, field, getter, setter)                                       \
    {#field, [](Devices& d) {                                                                      \
         CHECK_##kind<KANDREL_DEVICE_FIELD(record, field)>(d, &Zudiruv_Get_##field, TWIN_GET_##getter(field), \
             PLAIN_SET_##setter(field), TWIN_SET_##setter(field), NULL_VALUE_##getter);            \
     }},
#include "api/SettingsTable.def"
#undef KANDREL_SETTING
};

class SettingsAccessors : public ::testing::Test {
protected:
    void SetUp() override
    {
        devices.global = std::make_unique<CZudiruvOperations>(std::make_shared<DeviceConnectionInfo>());
        devices.other = std::make_unique<CZudiruvOperations>(std::make_shared<DeviceConnectionInfo>());
        saved = GlobalDeviceInstance;
        GlobalDeviceInstance = devices.global.get();
    }
    // Runs before the fixture's members are destroyed, so the global pointer is moved away while
    // its object still exists.
    void TearDown() override { GlobalDeviceInstance = saved; }

    Devices devices;
    CZudiruvOperations* saved = nullptr;
};

TEST_F(SettingsAccessors, EveryAccessorRoundTrips)
{
    for (std::size_t i = 0; i < Table.size(); ++i) {
        SCOPED_TRACE(Table[i].field);
        // The row number is the salt, so neighbouring rows write different values.
        devices.salt = static_cast<int>(i);
        Table[i].check(devices);
    }
}

TEST_F(SettingsAccessors, EveryFieldKeepsItsOwnValue)
{
    // Written one after the other, no accessor may reach another accessor's field.
    for (std::size_t i = 0; i < Table.size(); ++i) {
        devices.salt = static_cast<int>(i);
        Table[i].check(devices);
    }
    const CZudiruvOperations& g = *devices.global;
    EXPECT_EQ(Zudiruv_Get_s_nIlluminant(), g.conditions.s_nIlluminant);
    // Rows 10 and 11, if both are int fields, leave 1010 and 1011 behind; equal values would mean
    // that two accessors share one field.
    EXPECT_NE(Zudiruv_Get_s_nIlluminant(), Zudiruv_Get_s_nObserver());
    EXPECT_NE(Zudiruv_Get_s_nXYTableHomeX(), Zudiruv_Get_s_nXYTableHomeY());
    EXPECT_NE(Zudiruv_Get_s_fA0(), Zudiruv_Get_s_fA1());
    EXPECT_NE(Zudiruv_Get_s_nMeasuringApertureMin(), Zudiruv_Get_s_nMeasuringApertureMax());
}

TEST_F(SettingsAccessors, FreshDeviceDefaults)
{
    // No setter has run, so these are the values the constructor leaves.
    EXPECT_EQ(Zudiruv_Get_s_nEnableEvents(), 1);
    EXPECT_EQ(Zudiruv_Get_s_nCFOption(), 1);
    EXPECT_EQ(Zudiruv_Get_s_fDensityCorrFactorA(), 1.0);
    EXPECT_EQ(Zudiruv_Get_s_bT_Mode(), 1);
    EXPECT_EQ(Zudiruv_Get_s_bR_Mode(), 1);
    EXPECT_EQ(Zudiruv_Get_s_nStraylightOn(), 1);
    EXPECT_EQ(Zudiruv_Get_s_nMeasuringApertureMin(), 2);
    EXPECT_EQ(Zudiruv_Get_s_nMeasuringApertureMax(), 6);
    EXPECT_EQ(Zudiruv_Get_s_nCalMode(), 1);
    EXPECT_STREQ(Zudiruv_Get_s_pZudiruvPath(), "");
}

TEST_F(SettingsAccessors, LongPathIsCutTo299Characters)
{
    const std::string longPath(400, 'p');
    Zudiruv_Set_s_pZudiruvPath(longPath.c_str());
    // The front of the path is kept and the end dropped.
    EXPECT_EQ(std::string(Zudiruv_Get_s_pZudiruvPath()), longPath.substr(0, 299));
    Zudiruv_Set_s_pZudiruvPath_d(longPath.c_str(), devices.other.get());
    EXPECT_EQ(std::strlen(Zudiruv_Get_s_pZudiruvPath_d(devices.other.get())), 299u);
    // No text leaves the path as it was.
    Zudiruv_Set_s_pZudiruvPath(nullptr);
    EXPECT_EQ(std::strlen(Zudiruv_Get_s_pZudiruvPath()), 299u);
}

// Exactly 1 selects connection type 2, and any other value tried selects type 1. The number itself
// is stored unchanged, so -1 reads back as -1. The sequence returns to 1 after 2 to show that the
// kind can switch both ways.
TEST_F(SettingsAccessors, EnableSocketChoosesTheConnectionKind)
{
    struct Case {
        int value;
        int connectionType;
    };
    for (const Case c : {Case{1, 2}, Case{0, 1}, Case{2, 1}, Case{1, 2}, Case{-1, 1}}) {
        SCOPED_TRACE(c.value);
        Zudiruv_Set_s_nEnableSocket(c.value);
        EXPECT_EQ(Zudiruv_Get_s_nEnableSocket(), c.value);
        EXPECT_EQ(devices.global->linkSettings.ConnectionInfo->nType, c.connectionType);
        Zudiruv_Set_s_nEnableSocket_d(c.value, devices.other.get());
        EXPECT_EQ(devices.other->linkSettings.ConnectionInfo->nType, c.connectionType);
    }
    // A device without a connection entry still stores the value.
    devices.other->linkSettings.ConnectionInfo.reset();
    Zudiruv_Set_s_nEnableSocket_d(1, devices.other.get());
    EXPECT_EQ(Zudiruv_Get_s_nEnableSocket_d(devices.other.get()), 1);
}

TEST_F(SettingsAccessors, CoefficientElementsAreEightBytesApart)
{
    // Cast to char pointers so the difference counts bytes: two elements of 8 bytes make 16.
    const auto* first = reinterpret_cast<const char*>(Zudiruv_Get_s_fCoef(0));
    const auto* third = reinterpret_cast<const char*>(Zudiruv_Get_s_fCoef(2));
    EXPECT_EQ(third - first, 16);
    *Zudiruv_Get_s_fCoef(2) = 3.25;
    // The returned address is the live element, so writing through it changes the device without a
    // setter.
    EXPECT_EQ(devices.global->corrections.s_fCoef[2], 3.25);
    Zudiruv_Set_s_fCoef(2, 7.5);
    EXPECT_EQ(*Zudiruv_Get_s_fCoef(2), 7.5);
    // The same index in the similarly named array must stay untouched.
    EXPECT_EQ(devices.global->corrections.s_fCoef_1[2], 0.0);
}

TEST_F(SettingsAccessors, PlainFormsWithoutGlobalInstanceReadNothing)
{
    // No object is lost here: the fixture still owns both devices, and TearDown overwrites the
    // pointer.
    GlobalDeviceInstance = nullptr;
    Zudiruv_Set_s_nIntTime(5);
    EXPECT_EQ(Zudiruv_Get_s_nIntTime(), 0);
    EXPECT_EQ(Zudiruv_Get_s_RxBuffer(), nullptr);
    // This getter answers 1 rather than 0 when there is no device.
    EXPECT_EQ(Zudiruv_Get_MeasuringMode(), 1);
}

TEST_F(SettingsAccessors, CClientRoundTrip)
{
    EXPECT_EQ(SettingsRoundTripFromC(devices.other.get()), 1);
    // For a null device the first read gives 0 instead of 4321, so the C function's && stops
    // before it would dereference the null coefficient address.
    EXPECT_EQ(SettingsRoundTripFromC(nullptr), 0);
}

} // namespace
