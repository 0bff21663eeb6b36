// The settings accessors: every export of kandrel/settings.h, generated from SettingsTable.def.
// Each twin reads or writes one field of the device it is given; each plain form is its twin on
// the global instance, so a plain call before any instance exists reads 0 instead of crashing.
#include "kandrel/settings.h"

#include "object/DeviceConnectionInfo.h"
#include "object/DeviceField.h"
#include "object/Library.h"
#include "object/ZudiruvOperations.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// Generates the C getters and setters for device settings from the rows of a table. A row names a
// value kind, a record, a field and the accessor forms wanted; macros turn it into exported
// functions, and templates do the typed access through a path type made for that field. A missing
// device gives a neutral value on reading, or 1 for the GetOne form, and makes a write do nothing.
// A setter stores first and then runs AfterStore, which does extra work only for the socket
// setting.
constexpr int kUsbConnection = 1;
constexpr int kTcpConnection = 2;

// The handle must hold the address of a CZudiruvOperations object; the cast checks nothing and
// leaves null as null, which the callers test for.
CZudiruvOperations* Device(ZudiruvDevice device)
{
    return static_cast<CZudiruvOperations*>(device);
}

// Value of a scalar field, address of a text, buffer or record field. `Path` is a DeviceField.
template <typename Path>
auto Read(ZudiruvDevice device)
{
    using Field = typename Path::Type;
    CZudiruvOperations* d = Device(device);
    // The choice has to be made at compile time: the branches return different types, and only the
    // chosen one is compiled for a field, so auto can deduce a single return type.
    if constexpr (std::is_arithmetic_v<Field>) {
        return d ? static_cast<Field>(Path::Of(*d)) : Field{};
    } else if constexpr (std::is_same_v<Field, ZudiruvData>) {
        // The caller gets the address of the device's own record, not a copy. It shows later
        // changes and is valid only as long as the device exists; the text and buffer branches
        // below behave the same way.
        return d ? &Path::Of(*d) : static_cast<ZudiruvData*>(nullptr);
    } else if constexpr (std::is_same_v<std::remove_extent_t<Field>, char>) {
        return d ? static_cast<const char*>(Path::Of(*d)) : static_cast<const char*>(nullptr);
    } else {
        // Reached by fields that are neither arithmetic, a ZudiruvData record nor char text, such
        // as a numeric array. The element type is lost, so the caller must know the layout.
        return d ? static_cast<void*>(Path::Of(*d)) : static_cast<void*>(nullptr);
    }
}

// Returns int, so it suits whole-number settings; a text field would not compile here, and a
// double would lose its fraction.
template <typename Path>
int ReadOr(ZudiruvDevice device, int whenNoDevice)
{
    return device ? Read<Path>(device) : whenNoDevice;
}

// Element of an indexed field; null outside the array.
template <typename Path>
double* ReadElement(int index, ZudiruvDevice device)
{
    CZudiruvOperations* d = Device(device);
    // The bound comes from the field's declared type, so it follows a change of array size. For a
    // double[5], indexes 0 to 4 give an address, while -1 and 5 give null.
    constexpr int count = static_cast<int>(std::extent_v<typename Path::Type>);
    return d && index >= 0 && index < count ? &Path::Of(*d)[index] : nullptr;
}

// Work a setter does beyond storing the value.
template <typename Path>
void AfterStore(CZudiruvOperations&)
{
}

// The connection entry and the link's transport follow the link kind: 1 is a TCP link, every
// other value USB.
template <>
void AfterStore<KANDREL_DEVICE_FIELD(linkSettings, s_nEnableSocket)>(CZudiruvOperations& d)
{
    // The setting has already been stored when this runs, so 1 gives kTcpConnection (2), while 0
    // and 2 both give kUsbConnection (1). Without a connection entry only this assignment is
    // skipped. The specialisation is found by the exact path type, so the table row must name the
    // same record and field.
    if (d.linkSettings.ConnectionInfo)
        d.linkSettings.ConnectionInfo->nType = d.linkSettings.s_nEnableSocket == 1 ? kTcpConnection : kUsbConnection;
    // Takes no argument, so it can only go by state already held in the objects; keep it after the
    // updates above.
    d.Protocol.ChooseTransport();
}

template <typename Path, typename Value>
void Store(Value value, ZudiruvDevice device)
{
    CZudiruvOperations* d = Device(device);
    if (!d)
        return;
    using Field = typename Path::Type;
    if constexpr (std::is_arithmetic_v<Field>) {
        Path::Of(*d) = value;
    } else {
        // Texts are cut to the field's capacity; no text leaves the field as it was.
        if (!value)
            return;
        char* field = Path::Of(*d);
        // One byte is reserved for the terminator: a char[51] field keeps at most 50 characters.
        // strnlen also stops reading the source at that limit.
        const std::size_t length = strnlen(value, sizeof(Field) - 1);
        std::memcpy(field, value, length);
        field[length] = '\0';
    }
    // Runs last because the specialisation reads the field just stored. A null device or null text
    // has returned earlier, so neither triggers it.
    AfterStore<Path>(*d);
}

template <typename Path>
void StoreElement(int index, double value, ZudiruvDevice device)
{
    // Leaves the range check to ReadElement, so a bad index or missing device drops the value
    // silently. AfterStore is not run for elements.
    if (double* element = ReadElement<Path>(index, device))
        *element = value;
}

} // namespace

// Result, parameter and argument lists, reader and writer of each kind. An indexed field takes
// the element index first.
#define KANDREL_RESULT_Int int
#define KANDREL_RESULT_Double double
#define KANDREL_RESULT_Text const char*
#define KANDREL_RESULT_Indexed double*
#define KANDREL_RESULT_Record ZudiruvData*
#define KANDREL_RESULT_Block void*
#define KANDREL_GET_PARAMS_Indexed int index
// The trailing comma is deliberate: the form puts the device parameter straight after this list.
// Other kinds have an empty list and so need no comma. The setter lists below carry none because
// the setter forms write it themselves.
#define KANDREL_GET_PARAMS_D_Indexed int index,
#define KANDREL_GET_ARGS_Indexed index,
#define KANDREL_READ_Indexed ReadElement
#define KANDREL_SET_PARAMS_Indexed int index, double value
#define KANDREL_SET_ARGS_Indexed index, value
#define KANDREL_STORE_Indexed StoreElement
// Non-indexed kinds share one set of lists.
#define KANDREL_GET_PARAMS_Int void
#define KANDREL_GET_PARAMS_Double void
#define KANDREL_GET_PARAMS_Text void
#define KANDREL_GET_PARAMS_Record void
#define KANDREL_GET_PARAMS_Block void
#define KANDREL_GET_PARAMS_D_Int
#define KANDREL_GET_PARAMS_D_Double
#define KANDREL_GET_PARAMS_D_Text
#define KANDREL_GET_PARAMS_D_Record
#define KANDREL_GET_PARAMS_D_Block
#define KANDREL_GET_ARGS_Int
#define KANDREL_GET_ARGS_Double
#define KANDREL_GET_ARGS_Text
#define KANDREL_GET_ARGS_Record
#define KANDREL_GET_ARGS_Block
#define KANDREL_READ_Int Read
#define KANDREL_READ_Double Read
#define KANDREL_READ_Text Read
#define KANDREL_READ_Record Read
#define KANDREL_READ_Block Read
// Record and Block have no setter lists or writer, so their rows must use None as setter; another
// choice would not compile.
#define KANDREL_SET_PARAMS_Int int value
#define KANDREL_SET_PARAMS_Double double value
#define KANDREL_SET_PARAMS_Text const char* value
#define KANDREL_SET_ARGS_Int value
#define KANDREL_SET_ARGS_Double value
#define KANDREL_SET_ARGS_Text value
#define KANDREL_STORE_Int Store
#define KANDREL_STORE_Double Store
#define KANDREL_STORE_Text Store

// Each row names its field's path once (KANDREL_SETTING below); the forms reach the field by it.
#define KANDREL_MEMBER(field) SettingPath_##field

// Getter forms.
#define KANDREL_GET_TWIN(kind, field, reader)                                                      \
    extern "C" KANDREL_API KANDREL_RESULT_##kind Zudiruv_Get_##field##_d(                          \
        KANDREL_GET_PARAMS_D_##kind ZudiruvDevice device)                                          \
    {                                                                                              \
        return reader;                                                                             \
    }
// The prologue runs before GlobalDeviceInstance is read, so an instance set up by
// InitialiseOnDemand is the one used. Forms without that step pass (void)0, which keeps the
// statement valid.
#define KANDREL_GET_PLAIN(kind, field, prologue)                                                   \
    extern "C" KANDREL_API KANDREL_RESULT_##kind Zudiruv_Get_##field(KANDREL_GET_PARAMS_##kind)   \
    {                                                                                              \
        prologue;                                                                                  \
        ZudiruvDevice device = GlobalDeviceInstance;                                               \
        return KANDREL_READ_##kind<KANDREL_MEMBER(field)>(KANDREL_GET_ARGS_##kind device);         \
    }
// The comma after an index sits inside the reader's parentheses, so the preprocessor still sees
// the reader as one macro argument.
#define KANDREL_GETTER_Get(kind, field)                                                            \
    KANDREL_GET_TWIN(kind, field,                                                                  \
        KANDREL_READ_##kind<KANDREL_MEMBER(field)>(KANDREL_GET_ARGS_##kind device))                \
    KANDREL_GET_PLAIN(kind, field, (void)0)
#define KANDREL_GETTER_GetInit(kind, field)                                                        \
    KANDREL_GET_TWIN(kind, field,                                                                  \
        KANDREL_READ_##kind<KANDREL_MEMBER(field)>(KANDREL_GET_ARGS_##kind device))                \
    KANDREL_GET_PLAIN(kind, field, kandrel::InitialiseOnDemand())
// Both forms answer 1 when there is no device, in place of the usual 0.
#define KANDREL_GETTER_GetOne(kind, field)                                                         \
    KANDREL_GET_TWIN(kind, field, ReadOr<KANDREL_MEMBER(field)>(device, 1))                        \
    extern "C" KANDREL_API int Zudiruv_Get_##field(void)                                           \
    {                                                                                              \
        return ReadOr<KANDREL_MEMBER(field)>(GlobalDeviceInstance, 1);                             \
    }
// Creates only the plain getter, so such a setting has no _d export.
#define KANDREL_GETTER_GetPlain(kind, field) KANDREL_GET_PLAIN(kind, field, (void)0)

// Setter forms.
#define KANDREL_SET_TWIN(kind, field)                                                              \
    extern "C" KANDREL_API void Zudiruv_Set_##field##_d(KANDREL_SET_PARAMS_##kind,                 \
                                                        ZudiruvDevice device)                      \
    {                                                                                              \
        KANDREL_STORE_##kind<KANDREL_MEMBER(field)>(KANDREL_SET_ARGS_##kind, device);              \
    }
#define KANDREL_SET_PLAIN(kind, field, prologue)                                                   \
    extern "C" KANDREL_API void Zudiruv_Set_##field(KANDREL_SET_PARAMS_##kind)                     \
    {                                                                                              \
        prologue;                                                                                  \
        KANDREL_STORE_##kind<KANDREL_MEMBER(field)>(KANDREL_SET_ARGS_##kind,                       \
                                                    GlobalDeviceInstance);                         \
    }
#define KANDREL_SETTER_Set(kind, field)                                                            \
    KANDREL_SET_TWIN(kind, field) KANDREL_SET_PLAIN(kind, field, (void)0)
#define KANDREL_SETTER_SetInit(kind, field)                                                        \
    KANDREL_SET_TWIN(kind, field) KANDREL_SET_PLAIN(kind, field, kandrel::InitialiseOnDemand())
#define KANDREL_SETTER_SetPlain(kind, field) KANDREL_SET_PLAIN(kind, field, (void)0)
// Expands to nothing, which leaves the setting without a setter.
#define KANDREL_SETTER_None(kind, field)

// The alias and export names are built from the field alone, not the record, so two rows that
// export the same field name would clash even if their records differ. For example, field
// s_nEnableSocket with Get and Set gives Zudiruv_Get_s_nEnableSocket, Zudiruv_Set_s_nEnableSocket
// and their _d twins.
#define KANDREL_SETTING(kind, record, field, getter, setter)                                       \
    namespace {                                                                                    \
    using KANDREL_MEMBER(field) = KANDREL_DEVICE_FIELD(record, field);                             \
    }                                                                                              \
    KANDREL_GETTER_##getter(kind, field) KANDREL_SETTER_##setter(kind, field)
#include "api/SettingsTable.def"
#undef KANDREL_SETTING
