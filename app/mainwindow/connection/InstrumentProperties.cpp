/*
 * Holds the names of the connected instrument and builds the list of abilities shown for it. One
 * buildPropertyList() collects the device library's current modes and aperture range and hands
 * them to the other, which picks the entries from words in the model name and the full model text.
 * Name, full text and firmware must therefore be set first. Each entry joins a kind with its fixed
 * text, its icon and an enabled flag, so an ability can be listed although the unit lacks it.
 */
#include "mainwindow/InstrumentProperties.h"

#include "foundation/InstrumentModelWords.h"

#include "kandrel/settings.h"

namespace {

struct FixedEntry {
    int kind;
    const char* description;
};

// The entries the list is built from, with their fixed texts.
constexpr FixedEntry FixedEntries[] = {
    {InstrumentProperty::Reflective, "Reflective measurements"},
    {InstrumentProperty::Transmissive, "Transmissive measurements"},
    {InstrumentProperty::Aperture2mm, "2 mm measuring aperture"},
    {InstrumentProperty::Aperture6mm, "6 mm measuring aperture"},
    {InstrumentProperty::Aperture8mm, "8 mm measuring aperture"},
    {InstrumentProperty::AutomaticMeasuring, "Automatic measurements"},
    {InstrumentProperty::Media2mm, "Up to 2mm thick media"},
    {InstrumentProperty::Media20mm, "Up to 20mm thick media"},
};

// Kinds without a row in the table, such as AutoAperture and ManualMeasuring, get an empty text
// although they have an icon.
QString fixedDescription(int kind)
{
    for (const FixedEntry& entry : FixedEntries)
        if (entry.kind == kind)
            return QString::fromLatin1(entry.description);
    return {};
}

} // namespace

// Returns a bare file name without a folder, and an empty string for an unknown kind.
QString instrumentPropertyIcon(int kind)
{
    switch (kind) {
    case InstrumentProperty::Reflective: return QStringLiteral("reflective.png");
    case InstrumentProperty::Transmissive: return QStringLiteral("transmissive.png");
    case InstrumentProperty::Aperture2mm: return QStringLiteral("2mm_aperture.png");
    case InstrumentProperty::Aperture6mm: return QStringLiteral("6mm_aperture.png");
    case InstrumentProperty::Aperture8mm: return QStringLiteral("8mm_aperture.png");
    case InstrumentProperty::AutoAperture: return QStringLiteral("auto_aperture.png");
    case InstrumentProperty::ManualAperture: return QStringLiteral("manual_aperture.png");
    case InstrumentProperty::AutomaticMeasuring: return QStringLiteral("auto_measure.png");
    case InstrumentProperty::ManualMeasuring: return QStringLiteral("manual.png");
    case InstrumentProperty::Media2mm: return QStringLiteral("2mm_thick.png");
    case InstrumentProperty::Media20mm: return QStringLiteral("20mm_thick.png");
    default: return {};
    }
}

InstrumentProperties::InstrumentProperties() = default;

void InstrumentProperties::setModelName(const QString& name, bool vqInstrument)
{
    // The model name stays as given because the model tests search it for words; only the display
    // name is reworded.
    modelName = name;
    displayName = name;
    if (!vqInstrument)
        return;
    // The comparison is case-sensitive and the spelling carries the aperture: "Pivra-vq" is shown
    // as "Pivra vq 2 mm", "PIVRA-VQ" as "Pivra vq 6 mm". Other spellings stay unchanged.
    if (displayName.contains(QStringLiteral("Pivra-vq")))
        displayName.replace(QStringLiteral("Pivra-vq"), QStringLiteral("Pivra vq 2 mm"));
    else if (displayName.contains(QStringLiteral("PIVRA-VQ")))
        displayName.replace(QStringLiteral("PIVRA-VQ"), QStringLiteral("Pivra vq 6 mm"));
}

bool InstrumentProperties::addProperty(int kind, const QString& description, const QString& icon, bool enabled)
{
    // Each kind occurs once. The first entry wins, and a second call changes neither its text nor
    // its enabled flag.
    if (findProperty(kind))
        return false;
    auto entry = std::make_shared<InstrumentProperty>();
    entry->kind = kind;
    entry->description = description;
    entry->enabled = enabled;
    entry->icon = icon;
    entries_.append(entry);
    return true;
}

void InstrumentProperties::clearProperties()
{
    entries_.clear();
}

const InstrumentProperty* InstrumentProperties::findProperty(int kind) const
{
    for (const auto& entry : entries_)
        if (entry->kind == kind)
            return entry.get();
    return nullptr;
}

void InstrumentProperties::buildPropertyList(bool pvqInstrument)
{
    // Repeats the guard of the overload so that the library is not asked in vain. Firmware 0.0
    // counts as not set, whereas the -1.0 of an unreadable version passes.
    if (modelName.isEmpty() || firmware == 0.0)
        return;
    InstrumentAbilities abilities;
    abilities.reflection = Zudiruv_Get_s_bR_Mode() != 0;
    abilities.transmission = Zudiruv_Get_s_bT_Mode() != 0;
    abilities.smallestAperture = Zudiruv_Get_s_nMeasuringApertureMin();
    abilities.largestAperture = Zudiruv_Get_s_nMeasuringApertureMax();
    abilities.pvq = pvqInstrument;
    buildPropertyList(abilities);
}

void InstrumentProperties::buildPropertyList(const InstrumentAbilities& abilities)
{
    if (modelName.isEmpty() || firmware == 0.0)
        return;
    // Cleared only after the guard, so an incomplete identification leaves the previous list
    // standing. A T40 or T50 then returns with an empty list.
    clearProperties();
    auto add = [this](int kind, bool enabled) { addProperty(kind, fixedDescription(kind), instrumentPropertyIcon(kind), enabled); };
    auto reflective = [&] { add(InstrumentProperty::Reflective, abilities.reflection); };
    auto transmissive = [&] { add(InstrumentProperty::Transmissive, abilities.transmission); };
    // Adds the one entry that matches the smallest aperture; sizes other than 2, 6 and 8 add
    // nothing.
    auto bySmallestAperture = [&] {
        switch (abilities.smallestAperture) {
        case 2: add(InstrumentProperty::Aperture2mm, true); break;
        case 6: add(InstrumentProperty::Aperture6mm, true); break;
        case 8: add(InstrumentProperty::Aperture8mm, true); break;
        default: break;
        }
    };
    using namespace ModelWords;
    const QString& name = modelName;
    if (hasT40(name, Case::Exact) || hasT50(name, Case::Exact))
        return;
    // Comes before the plain Pivra test, which would list the 2 mm aperture whatever the unit
    // reports.
    if (hasPivraVq(name, Case::Exact) || hasDashVq(name, Case::Exact)) {
        reflective();
        transmissive();
        add(InstrumentProperty::AutomaticMeasuring, true);
        bySmallestAperture();
        return;
    }
    if (hasPivraName(name, Case::Exact)) {
        reflective();
        transmissive();
        add(InstrumentProperty::Aperture2mm, true);
        add(InstrumentProperty::AutomaticMeasuring, true);
        return;
    }
    if (hasQmx(name, Case::Exact)) {
        // At most one of pvq, ktx and basic holds: pvq switches off the other two, and ktx wins
        // over basic. The words are looked for in the full text because the name may have been
        // replaced by a display name.
        const bool ktx = !abilities.pvq && hasKtx(fullModelText, Case::AnyCase);
        const bool basic = !abilities.pvq && !ktx && hasBasic(fullModelText, Case::AnyCase);
        reflective();
        if (!ktx && !basic)
            transmissive();
        if (!ktx)
            add(InstrumentProperty::Media20mm, true);
        // A reported range of 6 to 8 lists 2 mm as not enabled and 6 mm and 8 mm as enabled; a
        // range of 2 to 6 enables the first two only.
        const bool small2 = abilities.smallestAperture <= 2;
        const bool large6 = abilities.largestAperture >= 6;
        const bool large8 = abilities.largestAperture >= 8;
        if (abilities.pvq) {
            add(InstrumentProperty::Aperture2mm, small2);
            add(InstrumentProperty::Aperture6mm, large6);
            add(InstrumentProperty::Aperture8mm, large8);
        } else if (ktx) {
            // The 2 mm entry is off for ktx and basic whatever range the library reports, and
            // basic has 8 mm off as well.
            add(InstrumentProperty::Aperture2mm, false);
            add(InstrumentProperty::Aperture6mm, large6);
            add(InstrumentProperty::Aperture8mm, large8);
        } else if (basic) {
            add(InstrumentProperty::Aperture2mm, false);
            add(InstrumentProperty::Aperture6mm, large6);
            add(InstrumentProperty::Aperture8mm, false);
        } else {
            add(InstrumentProperty::Aperture2mm, small2);
            add(InstrumentProperty::Aperture6mm, large6);
            // Outside the three variants above, the 8 mm entry appears only for units with the S3
            // word; others do not list it even as not enabled.
            if (hasS3(fullModelText))
                add(InstrumentProperty::Aperture8mm, large8);
        }
        add(InstrumentProperty::AutomaticMeasuring, true);
        if (ktx)
            add(InstrumentProperty::Media2mm, true);
        return;
    }
    if (hasNox(name, Case::Exact)) {
        reflective();
        if (hasQuillor(fullModelText))
            add(InstrumentProperty::Aperture2mm, true);
        else
            add(InstrumentProperty::Aperture6mm, true);
        return;
    }
    // Reached by vq names without a Pivra, QMX or Nox word. A spectral unit lists 2 mm and 6 mm,
    // plus 8 mm unless the full text has the qlr word; the rest list 6 mm alone.
    if (hasVq(name, Case::Exact)) {
        reflective();
        if (hasSpectralUnit(name, Case::Exact)) {
            add(InstrumentProperty::Aperture2mm, true);
            add(InstrumentProperty::Aperture6mm, true);
            if (!hasQlrAnywhere(fullModelText, Case::Exact))
                add(InstrumentProperty::Aperture8mm, true);
        } else {
            add(InstrumentProperty::Aperture6mm, true);
        }
    }
}
