// One colour-data file held in memory: the reference a measurement is compared with, a chart's own
// reference, or an exported measurement read back. Filled from CGATS or CxF3, written as CGATS.17,
// and asked for the row that belongs to a measured patch. Qt-free, shared with the report library.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using LabValue = std::array<double, 3>;

class ReferenceFile;
class ChannelMixer;
struct ZudiruvTarget;

// One data row (one patch). Values a file does not give are "unset": a NaN with every bit set, so
// that every comparison with them is false and the colour-class predicates answer false.
class ReferenceFileSet {
public:
    static constexpr int SpectrumSize = 41;
    static constexpr int MaxExtraChannels = 12;
    static constexpr std::size_t SampleNameLimit = 51;
    static const double Unset;

    explicit ReferenceFileSet(ReferenceFile* owner);
    virtual ~ReferenceFileSet() = default;
    ReferenceFileSet(const ReferenceFileSet&) = delete;
    ReferenceFileSet& operator=(const ReferenceFileSet&) = delete;

    virtual const double* spectrum() const { return spectralValues.data(); }
    virtual void setSpectrum(const double* values);

    // The first extraChannelCount values of the owner go to extraChannels.
    void setChannelValues(const double* values);

    bool isPrimary() const;
    bool isSecondary() const;
    bool isPrimaryOrSecondary() const;
    bool isBlackOrOverprint() const;
    bool matchesG7GrayBalance() const;
    bool isGrayBalancePatch() const;
    bool isRgbWhite() const;
    bool isBoundaryColor() const;

    int sampleId = -1;
    // The SAMPLE_ID as the file writes it ("A1" as well as "17"); empty where the file gives none.
    std::string sampleIdText;
    std::string sampleName; // at most SampleNameLimit characters, Latin-1
    double cyan = Unset, magenta = Unset, yellow = Unset, black = Unset;
    double red = Unset, green = Unset, blue = Unset;
    double labL = 255.0, labA = 255.0, labB = 255.0;
    double x = Unset, y = Unset, z = Unset;
    double gray = -1.0;
    std::array<double, MaxExtraChannels> extraChannels;
    std::array<double, SpectrumSize> spectralValues{};
    int page = -1, locX = -1, locY = -1;
    // The ROW and COL cells as the file writes them: text about the patch's place on the chart,
    // which a chart of a layout that places its reference by them pairs the row with. Empty where
    // the file has no such field or cell.
    std::string placeRow, placeColumn;
    ReferenceFile* owner;
};

// A row with a spectrum of its own, made by the CxF reader for the maker's chart layouts.
class QuenvariReferenceFileSet : public ReferenceFileSet {
public:
    using ReferenceFileSet::ReferenceFileSet;
    const double* spectrum() const override { return ownSpectrum.data(); }
    void setSpectrum(const double* values) override;

private:
    std::array<double, SpectrumSize> ownSpectrum{};
};

// Predicts the colour of a mix of channel tone values; the program's Lab-to-spectral estimator.
class ChannelMixer {
public:
    virtual ~ChannelMixer() = default;
    virtual LabValue mixChannels(const std::vector<int>& toneValues) const = 0;
};

class ReferenceFile {
public:
    static constexpr std::size_t PathLimit = 1023;
    static constexpr std::size_t CreatedLimit = 99;
    static constexpr std::size_t TextLimit = 254;
    static constexpr int MaxExtraChannels = ReferenceFileSet::MaxExtraChannels;
    // Most data rows a CGATS table may have: the IT8 parser of Little CMS refuses a larger one.
    static constexpr int MaxCgatsRows = 0x7ffe;

    // Why the last load refused its file. RefusedRow: a data row with a word or nothing where a number
    // belongs, or with fewer cells than the fields; loadFault names the row and the field.
    enum class LoadFailure { None, Unreadable, Folder, TooLarge, TooManyRows, Empty, Utf16, LineTooLong, NotFiniteNumber, NotCgats, NotCxf, RefusedRow };

    ReferenceFile() = default;
    ~ReferenceFile();
    ReferenceFile(const ReferenceFile&) = delete;
    ReferenceFile& operator=(const ReferenceFile&) = delete;

    // Reads a CGATS or CxF3 file; never writes to it.
    bool load(const std::string& path);
    bool loadCgats(const std::string& path);
    // Reads CxF3; a layout name beginning with "QUENVARI" makes rows with their own spectra.
    bool loadCxf(const std::string& path, const std::string* layoutName = nullptr);
    // The same readers over bytes already in memory (path only names the file).
    bool loadCgatsFromMemory(const std::string& path, const std::string& bytes);
    bool loadCxfFromMemory(const std::string& bytes, const std::string* layoutName = nullptr);
    // loadCxf over the bytes read of the file `path` (none: it could not be read, or holds more than
    // MaxCxfBytes), with loadCxf's `path` and reason of a failure.
    bool loadCxfRead(const std::string& path, const std::string* bytes, const std::string* layoutName = nullptr);
    static constexpr std::size_t MaxCxfBytes = 256u << 20;

    bool saveCGATS(const std::string& path) const;
    std::vector<std::string> channelNames() const;
    std::vector<std::string> processColorIdLines() const;

    // The row that belongs to each patch of the chart `chart` (patch n the n-th along its rows, left
    // to right, page by page), -1 for a patch without one: row n, or, where the chart's layout pairs
    // its reference by ROW and COL and they name one patch each, the row naming the patch: the rule
    // of every file made of a measurement and its reference (util/ReferencePairing.h).
    std::vector<int> rowsOfPatches(const ZudiruvTarget& chart) const;

    const ReferenceFileSet* setAtIndex(int patchIndex, const std::string& layoutName) const;
    const ReferenceFileSet* setAtLayoutPosition(int patchIndex, const std::string& layoutName) const;

    bool deriveLabIfMissing();
    // The Lab of a channel mix through the attached mixer; none without one.
    std::optional<LabValue> mixChannelValues(const std::vector<int>& toneValues) const;

    // Channel information of the CGATS header (ChannelInfo lines) and of CxF custom resources.
    std::vector<std::string> channelInfo(const std::string& needle);
    bool hasProcessChannelInfo() const;
    void initProcessChannelLab();
    bool setExtraChannelInfo(const std::vector<std::string>& parts, int index);
    // Replaces entry `position` of channelLab, or appends the colour when the list is shorter.
    bool setChannelLab(std::size_t position, const LabValue& lab);

    std::vector<std::string> headerLines;
    int extraChannelCount = 0;
    std::array<std::string, MaxExtraChannels> extraChannelNames;
    std::array<std::optional<LabValue>, MaxExtraChannels> extraChannelLab;
    std::array<std::string, MaxExtraChannels> extraChannelDescriptors;
    // Cyan, Magenta, Yellow, Black first when the file has CMYK, then the extra channels.
    std::vector<LabValue> channelLab;
    std::unique_ptr<ChannelMixer> spectralUtil;
    std::string path;
    std::string created;
    std::string descriptor;
    std::string originator;
    std::string target;
    bool hasRgb = false, hasCmyk = false, hasLab = false, hasXyz = false, hasGray = false;
    bool hasSampleId = false, hasSampleName = false, hasLocation = false, hasPage = false;
    bool hasRowAndColumn = false; // ROW and COL, see ReferenceFileSet::placeRow
    int rowLength = 0;
    bool hasLayoutName = false;
    std::string layoutName;
    std::vector<std::unique_ptr<ReferenceFileSet>> sets;
    bool hasChannelInfo = false;
    std::string channelNamePattern = "%1CLR_";
    // A CGATS file without L*a*b* gets it from its device or XYZ values on loading; readers that
    // must tell given colour from computed colour turn this off.
    bool deriveMissingLab = true;
    LoadFailure loadFailure = LoadFailure::None;
    // The refused row of a RefusedRow, in the words the profile merge uses: "row 1: CMYK_C \"x\" is no
    // number", "row 2: CMYK_K is missing". Empty after any other load.
    std::string loadFault;

private:
    bool readHeader(const std::string& bytes);
    void noteMakerHeaderLine(const std::string& line, const std::string& suffix);
    const std::string& effectiveLayout(const std::string& layoutName) const;
};

// Copies at most `limit` bytes of `text`.
std::string boundedText(const std::string& text, std::size_t limit);
